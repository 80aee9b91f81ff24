/*
 * Switches the covered objects off when enabled and records the ones that were active, so
 * disabling turns back on just those and skips any destroyed meanwhile.
 */
#include "engine/ui/CoveringScreen.h"

#include "engine/core/World.h"

namespace soccer {

void CoveringScreen::OnEnable() {
  hidden_.clear();
  for (const ObjectId id : covers) {
    GameObject* object = world().FindById(id);
    if (!object || object->IsDestroyed() || !object->ActiveSelf()) continue;
    object->SetActive(false);
    hidden_.push_back(id);
  }
}

void CoveringScreen::OnDisable() {
  for (const ObjectId id : hidden_)
    if (GameObject* object = world().FindById(id); object && !object->IsDestroyed()) object->SetActive(true);
  hidden_.clear();
}

}  // namespace soccer
