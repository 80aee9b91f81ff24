#include "game/menus/PauseMenu.h"

#include "engine/core/SimulationPause.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/menus/UIGameMenu.h"
#include "game/player/Player.h"
#include "game/trace/Trace.h"

namespace soccer {

bool PauseMenu::IsOpen() const {
  if (panel && panel->ActiveSelf()) return true;
  return optionsFromHere_ && optionsScreen && optionsScreen->ActiveSelf();
}

bool PauseMenu::CanOpen() const { return gameMenu && gameMenu->InMatch(); }

bool PauseMenu::SinglePlayer() const { return gameMenu && gameMenu->InSinglePlayer(); }

PlayerInput* PauseMenu::LocalInput() const {
  GameManager* gm = world().GetInstance<GameManager>();
  Player* me = gm ? gm->localPlayer : nullptr;
  if (!me || me->IsDestroyed()) return nullptr;
  return me->playerInput;
}

void PauseMenu::Open() {
  if (IsOpen() || !CanOpen() || !panel) return;
  restoreCursor_ = false;
  if (PlayerInput* local = LocalInput()) lookAtOpen_ = local->CurrentInput().LookRotation;
  panel->SetActive(true);
  const bool alone = SinglePlayer();
  if (onlineNote) onlineNote->gameObject().SetActive(!alone);
  world().Service<SimulationPause>().Set(alone);
  Trace::Of(world()).Event("pause").Bool("open", true).Bool("stopped", alone);
}

void PauseMenu::Close() {
  if (panel) panel->SetActive(false);
  if (optionsFromHere_ && optionsScreen) optionsScreen->SetActive(false);
  optionsFromHere_ = false;
  if (SimulationPause* pause = world().FindService<SimulationPause>()) pause->Set(false);
  releaseThisFrame_ = true;
  restoreCursor_ = true;
}

void PauseMenu::Resume() {
  if (!IsOpen()) return;
  Close();
  Trace::Of(world()).Event("pause").Bool("open", false).Bool("stopped", false);
}

void PauseMenu::OpenOptions() {
  if (!optionsScreen || !IsOpen()) return;
  optionsFromHere_ = true;
  optionsScreen->SetActive(true);  // it covers the menu, and brings it back when closed
}

void PauseMenu::LeaveMatch() {
  if (!IsOpen()) return;
  Close();
  restoreCursor_ = false;  // back to the menu, where the pointer is free
  Trace::Of(world()).Event("pause").Bool("open", false).Bool("stopped", false);
  if (gameMenu) gameMenu->DisconnectClicked();
}

void PauseMenu::Update() {
  if (optionsFromHere_ && optionsScreen && !optionsScreen->ActiveSelf()) optionsFromHere_ = false;
  // A session that ended under the open menu (the link went) takes it down.
  if (IsOpen() && !CanOpen()) {
    Close();
    restoreCursor_ = false;
  }
  if (!world().Service<InputService>().GetKeyDown(KeyCode::Escape)) return;
  if (optionsFromHere_ && optionsScreen && optionsScreen->ActiveSelf())
    optionsScreen->SetActive(false);  // back to the pause menu, as its Back button does
  else if (IsOpen())
    Resume();
  else
    Open();
}

void PauseMenu::LateUpdate() {
  // After every Update, the match controller's Escape (it flips the
  // pointer's lock) among them: the menu has the free pointer while open and
  // gives back the one play had when it closes.
  InputService& input = world().Service<InputService>();
  const bool open = IsOpen();
  if (open)
    input.SetCursorLockState(CursorLockMode::None);
  else if (restoreCursor_)
    input.SetCursorLockState(cursorInPlay_);
  else
    cursorInPlay_ = input.CursorLockState();
  restoreCursor_ = false;
  if (open || releaseThisFrame_) {
    // The footballer's tick reads its record before the next frame's
    // Update fills it again, so what is cleared here is what it gets.
    if (PlayerInput* local = LocalInput()) {
      local->ResetInput();
      local->Record().LookRotation = lookAtOpen_;
      local->Record().LookRotationDelta = {};
    }
  }
  releaseThisFrame_ = false;
}

void PauseMenu::OnDisable() {
  // The scene goes (a reload after leaving): nothing may stay stopped.
  if (IsOpen()) Close();
  if (SimulationPause* pause = world().FindService<SimulationPause>()) pause->Set(false);
}

}  // namespace soccer
