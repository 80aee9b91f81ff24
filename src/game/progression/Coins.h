#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace soccer {

class GameObject;

// Shows `target` exactly while at least one of `requiredObjects` is active
// in the scene (the balance label that belongs to several menu pages).
class Coins : public Component {
 public:
  std::vector<GameObject*> requiredObjects;
  GameObject* target = nullptr;

 protected:
  void Update() override;
};

}  // namespace soccer
