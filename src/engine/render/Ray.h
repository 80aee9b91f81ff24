#pragma once

#include "engine/math/Vector3.h"

namespace soccer {

// A half line from origin along a unit direction (camera picking, physics rays).
struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::Forward();

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace soccer
