#include "game/menus/UIMainMenu.h"

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneRegistry.h"

namespace soccer {

void UIMainMenu::OnEnable() {
  // A quick-match retry carries over the reloads of one attempt only; one
  // left in the store by an earlier run must not start a match by itself.
  world().Service<PlayerPrefs>().SetInt("Retry", 0);
  InputService& input = world().Service<InputService>();
  input.SetCursorLockState(CursorLockMode::None);
  input.SetCursorVisible(true);
}

void UIMainMenu::LoadScene(int index) {
  if (!world().scenes().Has(index)) {
    world().log().Error("UIMainMenu: no scene with build index " + std::to_string(index));
    return;
  }
  world().LoadScene(index);
}

void UIMainMenu::QuitGame() { world().Service<Application>().Quit(); }

}  // namespace soccer
