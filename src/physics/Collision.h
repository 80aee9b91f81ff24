#pragma once

#include <array>

#include "engine/math/Vector3.h"

namespace soccer {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;          // pushes the receiving collider out of the other
  float separation = 0.0f; // negative while penetrating
};

// What a PhysicsListener is told about a contact, seen from its own side.
struct Collision {
  Collider* thisCollider = nullptr;
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other's attached body, or null
  // The receiver's velocity minus the other's, taken before the step that
  // made the contact: its length is the impact speed.
  Vector3 relativeVelocity;
  Vector3 impulse;  // total impulse the solver applied along the normal
  std::array<ContactPoint, 4> contacts{};
  int contactCount = 0;

  GameObject& gameObject() const;  // the other collider's object
};

}  // namespace soccer
