/*
 * Declares a sphere collider whose radius is changed through SetRadius, so the change gets
 * announced.
 */
#pragma once

#include "physics/Collider.h"

namespace soccer {

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, const Vector3& center = Vector3::Zero());

  float Radius() const { return geometry_.radius; }
  void SetRadius(float radius);
};

}  // namespace soccer
