#pragma once

namespace soccer {

class Animator;

// Implemented by a component that takes over the animator's root motion:
// when one is on the animator's object, the animator calls it each frame
// after evaluating instead of moving the object itself.
class RootMotionReceiver {
 public:
  virtual ~RootMotionReceiver() = default;
  virtual void OnAnimatorMove(Animator& animator) = 0;
};

}  // namespace soccer
