/*
 * Keeps a collider registered with its World's PhysicsScene between OnEnable and OnDisable, and
 * passes changes of its shape on to that scene. A null scene_ means unregistered, in which case
 * edits only touch the stored fields.
 */
#include "physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "physics/Collision.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/detail/ColliderProxy.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

GameObject& Collision::gameObject() const { return collider->gameObject(); }

Collider::Collider(ColliderShape shape) { geometry_.shape = shape; }

Collider::~Collider() {
  // Normally gone already through OnDisable; this keeps Bullet from holding
  // a dangling pointer if a collider dies some other way.
  if (scene_) scene_->Remove(*this);
}

void Collider::Awake() {
  // Zero means not yet numbered, so a collider that already has an index keeps its place in the
  // query order.
  if (creationIndex_ == 0) creationIndex_ = world().Service<PhysicsWorld>().Scene().NextCreationIndex();
}

void Collider::OnEnable() { world().Service<PhysicsWorld>().Scene().Add(*this); }

void Collider::OnDisable() {
  if (scene_) scene_->Remove(*this);
}

void Collider::GeometryChanged() {
  if (scene_) scene_->ShapeChanged(*this);
}

void Collider::SetCenter(const Vector3& center) {
  geometry_.center = center;
  GeometryChanged();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  GeometryChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (geometry_.shape == ColliderShape::Controller) return nullptr;
  // The walk starts at the collider's own object, and a disabled body does not end it: with one on
  // the parent and an active one on the grandparent, the grandparent's is returned.
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    for (const auto& c : t->gameObject().Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
  }
  return nullptr;
}

}  // namespace soccer
