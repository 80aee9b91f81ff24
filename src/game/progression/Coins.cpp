/*
 * On each update, shows the target only while some listed object is active in the scene.
 */
#include "game/progression/Coins.h"

#include "engine/core/GameObject.h"

namespace soccer {

void Coins::Update() {
  if (!target) return;
  bool any = false;
  for (const GameObject* o : requiredObjects)
    if (o && o->ActiveInHierarchy()) any = true;
  target->SetActive(any);
}

}  // namespace soccer
