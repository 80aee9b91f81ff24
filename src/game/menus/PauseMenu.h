#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputService.h"
#include "engine/math/Vector2.h"

namespace soccer {

class PlayerInput;
class Text;
class UIGameMenu;

// The menu a player opens in a match with Escape (a pad's Start feeds the
// same key): resume, the options screen, and leaving the match the way
// every session ends (the game menu's disconnect). Alone with bots the match
// stands still while it is open (SimulationPause); online it cannot, so the
// menu only covers the screen. Either way the footballer's controls are let
// go while it is open: nothing the player presses in the menu, and nothing
// held when it opened, reaches the pitch.
class PauseMenu : public Component {
 public:
  static constexpr std::string_view kOnlineNote = "在线比赛不会暂停";

  UIGameMenu* gameMenu = nullptr;
  GameObject* panel = nullptr;          // shown while open
  GameObject* optionsScreen = nullptr;  // opened from the menu, covering it
  Text* onlineNote = nullptr;           // shown online: the match goes on

  // Whether the menu, or the options screen opened from it, is on screen.
  bool IsOpen() const;
  // A match is under way and nothing else covers it: the menu may open.
  bool CanOpen() const;

  void Open();
  void Resume();
  void OpenOptions();
  void LeaveMatch();

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool SinglePlayer() const;
  PlayerInput* LocalInput() const;
  void Close();

  bool optionsFromHere_ = false;
  // Let go of the footballer's controls this frame too: the press that
  // closed the menu is still in this frame's input.
  bool releaseThisFrame_ = false;
  // The footballer's view when the menu opened; the pointer moving over the
  // menu must not turn it.
  Vector2 lookAtOpen_;
  // The pointer as play last had it, from a frame the menu was shut (the
  // match controller's Escape flips it in the very frame the menu opens).
  CursorLockMode cursorInPlay_ = CursorLockMode::None;
  bool restoreCursor_ = false;
};

}  // namespace soccer
