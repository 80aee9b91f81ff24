#pragma once

#include "engine/core/Component.h"

namespace soccer {

// Removes its object once DestroyTime seconds of frames have passed (spent
// effects, one-off notices).
class DestroyAfter : public Component {
 public:
  float DestroyTime = 2.0f;

 protected:
  void Update() override;
};

}  // namespace soccer
