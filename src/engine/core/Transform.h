#pragma once

#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;

enum class Space { World, Self };

// Position, rotation and scale of a GameObject, relative to its parent.
// World values are worked out from the parent chain when first read and kept
// until a local value here or above changes: a change marks this transform
// and everything under it, and a transform is only ever clean below a clean
// parent, so the marking stops where it finds one already marked.
class Transform {
 public:
  explicit Transform(GameObject& owner) : gameObject_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return gameObject_; }

  Vector3 Position() const;
  void SetPosition(const Vector3& world);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& deg) { SetRotation(Quaternion::Euler(deg)); }
  Vector3 LossyScale() const;

  const Vector3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    LocalChanged();
  }
  const Quaternion& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q.Normalized();
    LocalChanged();
  }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& deg) { SetLocalRotation(Quaternion::Euler(deg)); }
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    LocalChanged();
  }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q) { SetPosition(p); SetRotation(q); }

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(Rotation()) * world;
  }

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDeg, Space space = Space::Self);
  void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());

  Transform* Parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  Transform& GetChild(size_t i) const { return *children_[i]; }
  const std::vector<Transform*>& Children() const { return children_; }
  // Child by name, or a path of names separated by '/'; null when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  Transform& Root();

  // Bumped on every local change; lets physics notice a moved kinematic body.
  uint64_t Version() const { return version_; }

 private:
  friend class GameObject;

  void LocalChanged() {
    ++version_;
    if (!worldStale_) MarkWorldStale();
  }
  void MarkWorldStale();
  void RefreshWorld() const;

  GameObject& gameObject_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t version_ = 0;

  // The world pose as last worked out; valid while worldStale_ is false.
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::One();
  mutable bool worldStale_ = true;
};

}  // namespace soccer
