#pragma once

#include "client/PadFeeder.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace soccer {

class UiDrawer;
class Window;
class World;

// Turns SDL's events into the engine's input: keys, mouse buttons (as the
// Mouse0-2 keys), pointer position and movement, fingers and typed text go
// to the World's InputService, with y flipped to the engine's bottom-left
// origin. Window events (close, focus, F11 for full screen) are handled
// here, game pads by its PadFeeder. Also carries the game's cursor wishes
// (lock, confine, hide) out.
class InputFeeder {
 public:
  // Drains SDL's queue into the World. `window` (may be null in tests)
  // gives the point-to-pixel ratio and takes F11; `ui` (may be null) sees
  // every event too. False once the player has asked to close the window.
  bool Poll(World& world, Window* window, UiDrawer* ui);
  // Feeds one event; false when it asks to close.
  bool Feed(const SDL_Event& event, World& world, Window* window);

  // Applies InputService's cursor lock mode and visibility to the window.
  void ApplyCursor(World& world, Window& window);

  // The engine key for an SDL key code; KeyCode::None for keys the game does not know.
  static KeyCode MapKey(int sdlKeycode);

  const PadFeeder& Pads() const { return pads_; }

 private:
  PadFeeder pads_;
  float pixelsPerPoint_ = 1.0f;
  int lockedMode_ = -1;  // the CursorLockMode last applied
  int shownCursor_ = -1;
  bool textInput_ = false;
};

}  // namespace soccer
