/*
 * Keeps a sphere's radius and centre in the inherited geometry and announces later radius changes
 * through GeometryChanged.
 */
#include "physics/SphereCollider.h"

namespace soccer {

SphereCollider::SphereCollider(float radius, const Vector3& center) : Collider(ColliderShape::Sphere) {
  geometry_.radius = radius;
  geometry_.center = center;
}

void SphereCollider::SetRadius(float radius) {
  geometry_.radius = radius;
  GeometryChanged();
}

}  // namespace soccer
