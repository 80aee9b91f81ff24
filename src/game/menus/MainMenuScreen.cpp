#include "game/menus/MainMenuScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/menus/UIMainMenu.h"

namespace soccer {

UIMainMenu& MainMenuScreen::Build(World& world) {
  Canvas& canvas = UiBuilder::AddCanvas(world, "MainMenu");
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720});
  Transform& root = canvas.transform();
  UIMainMenu& menu = root.gameObject().AddComponent<UIMainMenu>();
  Text& title = UiBuilder::AddText(root, "Title", "足球", {0, 200}, {600, 100}, 64);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Color::White();
  UiBuilder::AddButton(root, "SinglePlayerButton", "单人游戏", {0, 40}, {320, 80})
      .onClick.AddListener(menu, [&menu] { menu.LoadScene(2); });
  UiBuilder::AddButton(root, "OnlineButton", "在线游戏", {0, -60}, {320, 80})
      .onClick.AddListener(menu, [&menu] { menu.LoadScene(1); });
  UiBuilder::AddButton(root, "QuitButton", "退出", {0, -160}, {320, 80})
      .onClick.AddListener(menu, [&menu] { menu.QuitGame(); });
  return menu;
}

}  // namespace soccer
