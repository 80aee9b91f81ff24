/*
 * Looks up a template's builder by name, runs it in the given world and places the result.
 */
#include "engine/scene/TemplateRegistry.h"

#include "engine/core/World.h"

namespace soccer {

GameObject* TemplateRegistry::Instantiate(World& world, std::string_view name, const Vector3& position,
                                          const Quaternion& rotation) const {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    world.log().Error("Instantiate: no template named \"" + std::string(name) + "\"");
    return nullptr;
  }
  GameObject& object = it->second(world);
  // The pose is set after the builder has run, so it overrides any the builder gave the object.
  object.transform().SetPositionAndRotation(position, rotation);
  return &object;
}

}  // namespace soccer
