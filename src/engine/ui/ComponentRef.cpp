/*
 * Remembers a component by its world, object id and address, and checks that it still lives by
 * finding the object again and comparing that address with its components.
 */
#include "engine/ui/ComponentRef.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

ComponentRef::ComponentRef(const Component& c)
    : world_(&c.world()), object_(c.gameObject().Id()), component_(&c) {}

bool ComponentRef::Alive() const {
  if (!component_) return false;
  const GameObject* object = world_->FindById(object_);
  if (!object) return false;
  for (const auto& c : object->Components())
    if (c.get() == component_) return !c->IsDestroyed();
  return false;
}

}  // namespace soccer
