#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace soccer {

// A gentle vertical bob around the position the object had on its first frame.
class UIMove : public Component {
 public:
  float YMove = 0.0f;  // height of the bob
  float Speed = 10.0f;  // radians of the bob per second
  Vector3 pos;          // the remembered local position (runtime)
  float angle = 0.0f;   // runtime

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace soccer
