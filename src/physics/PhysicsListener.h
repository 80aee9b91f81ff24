#pragma once

#include "physics/Collision.h"

namespace soccer {

class Collider;

// Mixed into a Component to hear about contacts of the colliders on its
// GameObject (and, for a Rigidbody's object, of every collider attached to
// the body). Called after each physics step, in the order of the colliders'
// creation, only for active and enabled components. A contact is made only
// when at least one side is a dynamic body, a kinematic body or a character
// controller, and the two layers collide.
class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace soccer
