#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace soccer {

class World;

using ObjectId = uint32_t;

// A named thing in the World with a Transform and components. Owned by the
// World: create with World::CreateObject, remove with World::Destroy.
class GameObject {
 public:
  GameObject(World& world, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  // Unique in the World, growing in creation order.
  ObjectId Id() const { return id_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }

  // Physics layer, 0 … 31.
  int layer = 0;
  std::string tag;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    ref.hooks_ = HooksOf<T>();
    Attach(std::move(owned));
    return ref;
  }

  // The answer for each type asked is remembered until a component is added
  // or destroyed here: game code asks for the same few every frame, and a
  // failing dynamic_cast compares type names.
  template <class T>
  T* GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const Lookup& l : lookups_)
      if (l.type == type) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) {
        found = t;
        break;
      }
    lookups_.push_back({type, found});
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    ForEachComponent<T>([&](T* t) { out.push_back(t); });
    return out;
  }
  // Each live T in turn, with no list made: for walks made every frame.
  template <class T, class Visit>
  void ForEachComponent(Visit&& visit) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) visit(t);
  }
  // This object first, then its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* found = t->gameObject().GetComponent<T>()) return found;
    return nullptr;
  }
  // This object first, then its children depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (const Transform* child : transform_.Children())
      if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;

  void Attach(std::unique_ptr<Component> component);
  void Activate(bool becameActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (const Transform* child : transform_.Children())
      child->gameObject().CollectInChildren(out, includeInactive);
  }

  World& world_;
  const ObjectId id_;
  std::string name_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  struct Lookup {
    const std::type_info* type;
    void* found;  // the T*, or null
  };
  mutable std::vector<Lookup> lookups_;
  bool active_ = true;
  // ActiveInHierarchy as of the World's hierarchy version below: the walk up
  // the parents runs several times a frame for every component otherwise.
  mutable bool activeInHierarchy_ = true;
  mutable uint64_t activeVersion_ = 0;
  bool destroyed_ = false;
  bool dontDestroyOnLoad_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace soccer
