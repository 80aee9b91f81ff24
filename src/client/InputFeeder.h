#pragma once

namespace soccer {

class UiDrawer;
class Window;

// Drains SDL's event queue once a frame: window events (close, resize,
// F11 for full screen) here, UI events to the UI drawer, and keyboard,
// mouse and touch to the engine's input service.
class InputFeeder {
 public:
  // False once the player has asked to close the window.
  bool Poll(Window& window, UiDrawer* ui);

  // Hides the cursor and reports relative motion (mouse look).
  void SetCursorLocked(bool locked);
  bool CursorLocked() const { return cursorLocked_; }

 private:
  bool cursorLocked_ = false;
};

}  // namespace soccer
