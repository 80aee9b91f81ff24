#pragma once

#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

// A reference from the touch layout to a UI element or object that may be
// destroyed behind its back (the match HUD can go away before the editor
// does). Get() answers null once the target is gone and never touches freed
// memory: it asks the World for the object by id before looking at it.
//
//   HudRef<RectTransform> shoot = &rect;   // from a pointer, or null
//   if (RectTransform* r = shoot.Get()) ...
template <class T>
class HudRef {
 public:
  HudRef() = default;
  HudRef(T* target) {  // NOLINT: implicit, so fields read like plain pointers
    if (!target) return;
    target_ = target;
    if constexpr (std::is_same_v<T, GameObject>) {
      world_ = &target->world();
      id_ = target->Id();
    } else {
      world_ = &target->world();
      id_ = target->gameObject().Id();
    }
  }
  HudRef(T& target) : HudRef(&target) {}  // NOLINT

  T* Get() const {
    if (!target_) return nullptr;
    GameObject* object = world_->FindById(id_);
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return object;
    } else {
      for (const auto& c : object->Components())
        if (c.get() == target_) return c->IsDestroyed() ? nullptr : target_;
      return nullptr;
    }
  }
  // Refers to the same thing (alive or not); for telling entries apart.
  bool Is(const T* other) const { return target_ && target_ == other; }

 private:
  T* target_ = nullptr;
  World* world_ = nullptr;
  ObjectId id_ = 0;
};

}  // namespace soccer
