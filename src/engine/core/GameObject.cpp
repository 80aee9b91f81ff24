/*
 * Keeps the active state of object trees and runs Awake, OnEnable and OnDisable as it changes.
 * SetActive compares the hierarchy state before and after the change, and Activate carries a flip
 * down the tree; Attach runs the same hooks for a component added to an active object. The World's
 * hierarchy version tells when a cached state has expired.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace soccer {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  const uint64_t version = world_.hierarchyVersion_;
  if (activeVersion_ == version) return activeInHierarchy_;
  const Transform* parent = transform_.Parent();
  activeInHierarchy_ = active_ && (!parent || parent->gameObject().ActiveInHierarchy());
  activeVersion_ = version;
  return activeInHierarchy_;
}

void GameObject::SetActive(bool active) {
  if (active == active_) return;
  World::DeferDestroy defer(world_);
  // Under an inactive parent both readings are false, so no hook runs.
  const bool wasActive = ActiveInHierarchy();
  active_ = active;
  world_.HierarchyChanged();
  const bool isActive = ActiveInHierarchy();
  if (wasActive != isActive) Activate(isActive);
}

// Walks this object and the children whose own flag is on, as their
// hierarchy state just flipped with ours.
void GameObject::Activate(bool becameActive) {
  // Goes by index and rereads the size, because a hook may add components and reallocate the
  // vector.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_) continue;
    if (becameActive) {
      if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
      }
      // Tested after Awake, which may have disabled the component.
      if (c.enabled_ && !c.enableNotified_) {
        c.enableNotified_ = true;
        c.OnEnable();
      }
    } else if (c.enableNotified_) {
      c.enableNotified_ = false;
      c.OnDisable();
    }
  }
  for (Transform* child : transform_.Children())
    if (child->gameObject().active_) child->gameObject().Activate(becameActive);
}

void GameObject::Attach(std::unique_ptr<Component> owned) {
  World::DeferDestroy defer(world_);
  Component& c = *owned;
  c.gameObject_ = this;
  components_.push_back(std::move(owned));
  // Misses are remembered too, so an old null could hide the new component from GetComponent.
  lookups_.clear();
  world_.RegisterComponent(c);
  if (ActiveInHierarchy()) {
    c.awoken_ = true;
    c.Awake();
    if (c.enabled_ && !c.destroyed_) {
      c.enableNotified_ = true;
      c.OnEnable();
    }
  }
}

}  // namespace soccer
