#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;
class World;

// Object templates by name (footballer, ball, ...): a builder that creates
// the object, its children and components in a World.
class TemplateRegistry {
 public:
  using Builder = std::function<GameObject&(World&)>;

  void Register(std::string name, Builder builder) { templates_[std::move(name)] = std::move(builder); }
  bool Has(std::string_view name) const { return templates_.find(name) != templates_.end(); }
  // Builds the template at the pose; null (and an error in the log) for an unknown name.
  GameObject* Instantiate(World& world, std::string_view name, const Vector3& position,
                          const Quaternion& rotation) const;

 private:
  std::map<std::string, Builder, std::less<>> templates_;
};

}  // namespace soccer
