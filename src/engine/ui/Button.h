#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace soccer {

// Runs onClick when clicked (pointer down and up on it) while interactable.
class Button : public Selectable {
 public:
  UiEvent<> onClick;

  void OnPointerClick(const PointerEvent&) override { onClick.Invoke(); }
};

}  // namespace soccer
