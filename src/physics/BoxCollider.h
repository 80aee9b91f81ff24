/*
 * A box collider that keeps its size in the geometry inherited from Collider.
 */
#pragma once

#include "physics/Collider.h"

namespace soccer {

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(const Vector3& size = Vector3::One(), const Vector3& center = Vector3::Zero());

  const Vector3& Size() const { return geometry_.size; }
  void SetSize(const Vector3& size);
};

}  // namespace soccer
