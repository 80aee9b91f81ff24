#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "physics/PhysicsMaterial.h"

namespace soccer {

class PhysicsScene;
class Rigidbody;
struct ColliderProxy;

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Controller };

// Shape parameters in the collider's own object frame, before its scale.
struct ColliderGeometry {
  ColliderShape shape = ColliderShape::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule, caps included; its axis is the object's y
};

// A shape on a GameObject. Its layer is the object's `layer`. Without a
// Rigidbody on the object or above it, it is static: it stays where its
// transform puts it and follows the transform when game code moves it.
// Under a Rigidbody a solid collider becomes part of that body; a trigger
// stays an object of its own that follows the body after each step.
class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape Shape() const { return geometry_.shape; }
  const ColliderGeometry& Geometry() const { return geometry_; }
  const Vector3& Center() const { return geometry_.center; }
  void SetCenter(const Vector3& center);

  // A trigger reports overlaps (PhysicsListener::OnTrigger…) and never pushes.
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // Read at every contact, so it may be changed at any time.
  PhysicsMaterial material;

  // The nearest active and enabled Rigidbody on this object or above it.
  Rigidbody* AttachedRigidbody() const;

  // Queries return colliders in this order. Given when the collider first
  // wakes on an active object, counted per World.
  uint64_t CreationIndex() const { return creationIndex_; }

 protected:
  explicit Collider(ColliderShape shape);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Subclasses change geometry_ through this, so the shape is rebuilt.
  void GeometryChanged();

  ColliderGeometry geometry_;

 private:
  friend class PhysicsScene;
  friend class CharacterController;

  std::unique_ptr<ColliderProxy> proxy_;  // set while registered
  PhysicsScene* scene_ = nullptr;         // set while registered
  uint64_t creationIndex_ = 0;
  bool isTrigger_ = false;
};

}  // namespace soccer
