#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"

namespace soccer {

class InputService;

// Makes a HUD element an on-screen button: while a finger that came down on
// it stays down, the named button and the key (either may be left empty)
// are held, merged with the mouse and keyboard like any other source.
class OnScreenButton : public Component {
 public:
  std::string buttonName;
  KeyCode key = KeyCode::None;

  bool IsHeld() const { return fingerId_ >= 0; }

 protected:
  void OnDisable() override { fingerId_ = -1; }

 private:
  friend class InputService;
  int fingerId_ = -1;
};

}  // namespace soccer
