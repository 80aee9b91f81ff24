#pragma once

#include "engine/core/Component.h"

namespace soccer {

// Turns its object about the vertical axis (menu props, the coin icon); with
// RandomizeStart each copy starts at its own angle so a row of them is not in lockstep.
class RotateObject : public Component {
 public:
  float Speed = 90.0f;  // degrees per second
  bool RandomizeStart = true;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace soccer
