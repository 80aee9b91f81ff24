#pragma once

#include <memory>

#include "engine/math/Vector3.h"

namespace soccer {

class Collider;
struct ColliderProxy;

// Builds the Bullet shape of a collider for a given lossy scale, with its
// scaled centre offset, into the proxy (replacing what was there).
void BuildColliderShape(const Collider& collider, const Vector3& lossyScale, ColliderProxy& proxy);

}  // namespace soccer
