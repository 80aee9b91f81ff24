#pragma once

#include "engine/math/Vector3.h"

namespace soccer {

class Collider;
class Rigidbody;

// One ray hit.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // surface normal at the hit, facing the ray's origin side
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body, or null
};

}  // namespace soccer
