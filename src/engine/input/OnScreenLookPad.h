#pragma once

#include "engine/core/Component.h"

namespace soccer {

class InputService;

// Makes a HUD element a look area: a finger dragged across it moves the
// view as the mouse would ("Mouse X", "Mouse Y"), its movement in pixels
// times `sensitivity`. Buttons and sticks inside the area take their own
// touches first.
class OnScreenLookPad : public Component {
 public:
  float sensitivity = 1.0f;

  bool IsHeld() const { return fingerId_ >= 0; }

 protected:
  void OnDisable() override { fingerId_ = -1; }

 private:
  friend class InputService;
  int fingerId_ = -1;
};

}  // namespace soccer
