/*
 * Switches the active state of two object lists, skipping null entries.
 */
#include "game/audio/UIChange.h"

#include "engine/core/GameObject.h"

namespace soccer {

void UIChange::UIchange() {
  for (GameObject* o : OldUI)
    if (o) o->SetActive(false);
  for (GameObject* o : NewUI)
    if (o) o->SetActive(true);
}

}  // namespace soccer
