#pragma once

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer {

// A stand-in footballer for the bare-physics benchmarks: it runs loops of
// 7 m radius around its own point, or (a chaser) after the ball, which takes
// it into walls, posts and other footballers now and then; it falls and
// rises with the footballer's two gravities.
class Runner : public Component {
 public:
  Runner(CharacterController& cc, float phase, const Rigidbody* chase) : cc_(cc), phase_(phase), chase_(chase) {}
  void FixedUpdate() override {
    Vector3 v;
    if (chase_) {
      const Vector3 to = chase_->Position() - cc_.Position();
      v = Vector3{to.x, 0, to.z}.Normalized() * 7.0f;
    } else {
      const float t = static_cast<float>(world().time().fixedTime) + phase_;
      v = Vector3{-std::sin(t), 0, std::cos(t)} * 7.0f;
    }
    Vector3 projected;
    if (cc_.ProjectOnGround(v, projected)) v = projected;
    cc_.SetGravity(cc_.RealVelocity().y < 0 ? 40.0f : 25.0f);
    cc_.Move(v, 0.0f);
    cc_.SetLookRotation(0.0f, std::atan2(v.x, v.z) * Mathf::Rad2Deg);
  }

 private:
  CharacterController& cc_;
  float phase_;
  const Rigidbody* chase_;
};

}  // namespace soccer
