/*
 * Stores a box's size and center in the inherited geometry, calling GeometryChanged after later
 * size changes.
 */
#include "physics/BoxCollider.h"

namespace soccer {

BoxCollider::BoxCollider(const Vector3& size, const Vector3& center) : Collider(ColliderShape::Box) {
  geometry_.size = size;
  geometry_.center = center;
}

void BoxCollider::SetSize(const Vector3& size) {
  geometry_.size = size;
  GeometryChanged();
}

}  // namespace soccer
