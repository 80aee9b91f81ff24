/*
 * Keeps each transform's world position, rotation and scale as a cache worked out from local
 * values and the parent chain. MarkWorldStale spreads a change down the tree, and the next
 * world-space read recomputes just the stale ancestors and the transform itself. World-space
 * setters convert into the parent's space and go through the local setters. SetParent updates both
 * ends of the link and tells the World that the hierarchy changed.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

// Skips children already stale, which relies on everything below a stale transform being stale
// too. RefreshWorld keeps this true by refreshing the parent first.
void Transform::MarkWorldStale() {
  worldStale_ = true;
  for (Transform* child : children_)
    if (!child->worldStale_) child->MarkWorldStale();
}

void Transform::RefreshWorld() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    if (parent_->worldStale_) parent_->RefreshWorld();
    // Scale, then rotate, then move: under an unrotated parent at (10,0,0) with scale 2, local
    // (1,0,0) lands at (12,0,0).
    worldPosition_ =
        parent_->worldPosition_ + parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
  }
  worldStale_ = false;
}

Vector3 Transform::Position() const {
  if (worldStale_) RefreshWorld();
  return worldPosition_;
}

void Transform::SetPosition(const Vector3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const {
  if (worldStale_) RefreshWorld();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& world) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->Rotation()) * world : world);
}

Vector3 Transform::LossyScale() const {
  if (worldStale_) RefreshWorld();
  return worldScale_;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  if (worldStale_) RefreshWorld();
  return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  const Vector3 s = LossyScale();
  const Vector3 p = Quaternion::Inverse(Rotation()) * (world - Position());
  // An axis with zero scale cannot be undone and gives 0 instead of a division by zero.
  return {s.x != 0 ? p.x / s.x : 0.0f, s.y != 0 ? p.y / s.y : 0.0f, s.z != 0 ? p.z / s.z : 0.0f};
}

void Transform::Translate(const Vector3& delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const Vector3& eulerDeg, Space space) {
  const Quaternion q = Quaternion::Euler(eulerDeg);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  const Vector3 d = target - Position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation stays.
  if (d.SqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refuses a parent from its own subtree, as a loop would make the walks up the parents endless.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // Read before relinking, while the old parent still defines them. World scale is not kept: the
  // local scale carries over unchanged.
  const Vector3 pos = Position();
  const Quaternion rot = Rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  MarkWorldStale();
  gameObject().world().HierarchyChanged();
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
  }
  ++version_;
}

Transform* Transform::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->gameObject().Name() != head) continue;
    if (slash == std::string_view::npos) return child;
    // When the rest of the path fails under this child, the search goes on to later siblings of
    // the same name. "A/B" looks for B under each A in turn.
    if (Transform* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace soccer
