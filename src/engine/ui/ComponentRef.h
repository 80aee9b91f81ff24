#pragma once

#include <cstdint>

namespace soccer {

class Component;
class World;

// Refers to a component that may be destroyed while the UI still holds it
// (a listener's owner, the button a finger is pressing). Alive() compares
// addresses against the object's live components and never touches a freed
// one, so holding a ComponentRef is always safe.
class ComponentRef {
 public:
  ComponentRef() = default;
  explicit ComponentRef(const Component& c);

  bool Alive() const;
  const Component* Get() const { return component_; }

 private:
  World* world_ = nullptr;
  uint32_t object_ = 0;
  const Component* component_ = nullptr;
};

}  // namespace soccer
