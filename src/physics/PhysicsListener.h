#pragma once

#include "physics/Collision.h"

namespace soccer {

class Collider;

// Mixed into a Component to hear about contacts of the colliders on its
// GameObject (and, for a Rigidbody's object, of every collider attached to
// the body). Called after each physics step, ordered by the two colliders'
// creation, only on active and enabled components.
//
// Who meets whom: a dynamic body meets everything; a trigger meets
// anything that moves (a body or a character controller); kinematic things
// and static things never meet each other. Layers the collision matrix
// ignores never meet, and neither do the parts of one body or controller.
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
