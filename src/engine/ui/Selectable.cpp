/*
 * Decides whether a widget may be used and which tint shows its state, and has the UiSystem drop
 * it when it is disabled or destroyed. The answers are worked out anew on each call from the
 * widget's flag, its activity and the canvas groups up the hierarchy, so nothing here has to be
 * told when a group changes.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

void Selectable::Awake() {
  RectTransform::Of(gameObject());
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // An object on its way out (a scene load, the World closing) ends no
  // edit: the listeners would run into a half-destroyed scene.
  if (UiSystem* system = world().FindService<UiSystem>()) system->Forget(*this, gameObject().IsDestroyed());
}

void Selectable::OnDestroy() {
  if (UiSystem* system = world().FindService<UiSystem>()) system->Forget(*this, true);
}

UiSystem& Selectable::ui() const { return world().Service<UiSystem>(); }

RectTransform& Selectable::rectTransform() const { return RectTransform::Of(gameObject()); }

bool Selectable::IsInteractable() const {
  if (!interactable || !IsActiveAndEnabled()) return false;
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    // All enabled groups on one object are heard before the walk ends: a blocking group still wins
    // over one beside it that ignores its parents.
    bool stop = false;
    for (const CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      if (!g->interactable) return false;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

Color Selectable::CurrentTint() const {
  // The first match wins: disabled hides pressed, and pressed hides hover and focus.
  if (!IsInteractable()) return colors.disabled;
  if (IsPressed()) return colors.pressed;
  return IsHovered() || HasFocus() ? colors.highlighted : colors.normal;
}

bool Selectable::HasFocus() const {
  const UiSystem* system = world().FindService<UiSystem>();
  return system && (system->Selected() == this || static_cast<const Selectable*>(system->Focused()) == this);
}

}  // namespace soccer
