#pragma once

#include "engine/anim/RootMotionReceiver.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace soccer {

class Animator;

// Added to the footballer's model for a celebration: takes the animation's
// root displacement each frame instead of letting it move the model, so the
// footballer's movement can follow it (posdelta × CelebrateSpeed).
class RootMotionHandler : public Component, public RootMotionReceiver {
 public:
  Vector3 posdelta;
  Animator* anim = nullptr;

  void OnAnimatorMove(Animator& animator) override;

 protected:
  void Start() override;
};

}  // namespace soccer
