/*
 * Fills in a capsule's radius, height and center at construction; each setter then stores its one
 * value before calling GeometryChanged.
 */
#include "physics/CapsuleCollider.h"

namespace soccer {

CapsuleCollider::CapsuleCollider(float radius, float height, const Vector3& center)
    : Collider(ColliderShape::Capsule) {
  geometry_.radius = radius;
  geometry_.height = height;
  geometry_.center = center;
}

void CapsuleCollider::SetRadius(float radius) {
  geometry_.radius = radius;
  GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
  geometry_.height = height;
  GeometryChanged();
}

}  // namespace soccer
