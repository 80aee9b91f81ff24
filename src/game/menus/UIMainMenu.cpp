#include "game/menus/UIMainMenu.h"

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneRegistry.h"

namespace soccer {

void UIMainMenu::OnEnable() {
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
