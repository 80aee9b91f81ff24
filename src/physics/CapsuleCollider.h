#pragma once

#include "physics/Collider.h"

namespace soccer {

// An upright capsule (along the object's y axis); `height` includes both caps.
class CapsuleCollider : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, const Vector3& center = Vector3::Zero());

  float Radius() const { return geometry_.radius; }
  void SetRadius(float radius);
  float Height() const { return geometry_.height; }
  void SetHeight(float height);
};

}  // namespace soccer
