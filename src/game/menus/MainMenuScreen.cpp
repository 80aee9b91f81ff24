/*
 * Builds the main menu: an optional stadium backdrop with an orbiting camera, then a canvas with
 * title, buttons, saved nickname and coins. Build does it all in one pass, using the helpers above
 * it for the backdrop, the corner chips and the buttons. The arena data may be null, which leaves
 * out the backdrop and the version line but nothing else. Button presses go to the UIMainMenu
 * component on the canvas root.
 */
#include "game/menus/MainMenuScreen.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "game/arena/ArenaData.h"
#include "game/arena/StadiumBuilder.h"
#include "game/menus/MenuCameraOrbit.h"
#include "game/menus/UIMainMenu.h"
#include "game/progression/CurrencyManager.h"

namespace soccer {

namespace {

// A chip pinned to a corner of the canvas: a rounded panel with one line of text.
Text& CornerChip(Transform& root, const char* name, std::string text, const Vector2& corner, const Color& ink) {
  const Vector2 size{260.0f, 52.0f};
  Image& chip = UiBuilder::AddImage(root, name, {}, size, Theme::kPanel, Theme::kPanelSprite);
  RectTransform& rect = chip.rectTransform();
  // Anchors and pivot share the corner, so the chip grows inwards from it and holds its place at
  // any canvas size.
  rect.SetAnchors(corner, corner);
  rect.SetPivot(corner);
  // The margin must point into the canvas, so its sign depends on the side. The top-right corner
  // {1, 1} gives {-kMargin, -kMargin}, the top-left {0, 1} gives {kMargin, -kMargin}. A corner
  // value of exactly 0.5 would count as left or bottom.
  rect.SetAnchoredPosition({corner.x > 0.5f ? -Theme::kMargin : Theme::kMargin,
                            corner.y > 0.5f ? -Theme::kMargin : Theme::kMargin});
  // Chips only show text, so neither the panel nor its label should catch the pointer.
  chip.raycastTarget = false;
  Text& label = UiBuilder::AddText(chip.transform(), "Text", std::move(text), {}, {}, Theme::kBodySize + 4);
  UiBuilder::Stretch(label.rectTransform(), 12.0f);
  label.alignment = corner.x > 0.5f ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
  label.color = ink;
  label.fontStyle = FontStyle::Bold;
  label.raycastTarget = false;
  return label;
}

Button& MenuButton(Transform& parent, const char* name, const char* label, float y, const Color& face) {
  Button& button = UiBuilder::AddButton(parent, name, label, {0.0f, y}, Theme::kMenuButton);
  if (Image* image = button.GetComponent<Image>()) image->color = face;
  return button;
}

void Backdrop(World& world, const ArenaData& arena) {
  const StadiumBuilder::Built stadium = StadiumBuilder::Build(world, arena);
  // Without a camera holder the stadium is still built, but nothing circles it.
  if (!stadium.cameraHolder) return;
  MenuCameraOrbit& orbit = stadium.cameraHolder->AddComponent<MenuCameraOrbit>();
  // High over a corner flag, so the pitch fills the picture over the near
  // wall and both goals pass through it as the camera turns.
  orbit.radius = arena.halfLength * 0.95f;
  // Radius and height scale with the pitch, so another arena size keeps a similar view: a
  // half-length of 20 gives a radius of 19, a half-width of 10 a height of 11.
  orbit.height = arena.halfWidth * 1.1f;
}

}  // namespace

UIMainMenu& MainMenuScreen::Build(World& world, const ArenaData* arena) {
  if (arena) Backdrop(world, *arena);

  Canvas& canvas = UiBuilder::AddCanvas(world, "MainMenu");
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720});
  Transform& root = canvas.transform();
  UIMainMenu& menu = root.gameObject().AddComponent<UIMainMenu>();

  // A dark band behind the column of buttons keeps them readable whatever
  // the camera shows, while the stadium stays in view on either side.
  Color shade = Theme::kBackdrop;
  // Works on a copy, so the theme's own backdrop colour keeps its alpha for other users.
  shade.a *= 0.7f;
  Image& band = UiBuilder::AddImage(root, "Band", {}, {520.0f, 0.0f}, shade);
  band.rectTransform().SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
  // The anchors span the full height, so the zero here means no difference from the canvas height,
  // while 520 is a true width because both x anchors are 0.5.
  band.rectTransform().SetSizeDelta({520.0f, 0.0f});
  band.raycastTarget = false;

  Text& title = UiBuilder::AddText(root, "Title", "足球", {}, {600.0f, 110.0f}, Theme::kTitleSize);
  title.rectTransform().SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  title.rectTransform().SetPivot({0.5f, 1.0f});
  title.rectTransform().SetAnchoredPosition({0.0f, -96.0f});
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Theme::kInk;
  title.fontStyle = FontStyle::Bold;
  title.raycastTarget = false;
  Text& tagline = UiBuilder::AddText(root, "Tagline", "3 对 3 足球对决", {}, {600.0f, 40.0f}, Theme::kHeadingSize - 6);
  tagline.rectTransform().SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  tagline.rectTransform().SetPivot({0.5f, 1.0f});
  // The title starts 96 below the top edge and is 110 high, so it ends at 206, just where the
  // tagline begins. Change one and the other must follow.
  tagline.rectTransform().SetAnchoredPosition({0.0f, -206.0f});
  tagline.alignment = TextAnchor::MiddleCenter;
  tagline.color = Theme::kAccent;
  tagline.raycastTarget = false;

  // Distance between button centres, one button height plus one gap. A height of 60 and a gap of
  // 12, say, would give 72 and centres at -10, -82 and -154.
  const float step = Theme::kMenuButton.y + Theme::kGap;
  // Scenes are loaded by number: 2 is the single-player arena and 1 the online one, so these
  // values must match the order of the game's scenes.
  MenuButton(root, "SinglePlayerButton", "单人游戏", -10.0f, Theme::kButtonPrimary)
      .onClick.AddListener(menu, [&menu] { menu.LoadScene(2); });
  MenuButton(root, "OnlineButton", "在线游戏", -10.0f - step, Theme::kButton)
      .onClick.AddListener(menu, [&menu] { menu.LoadScene(1); });
  MenuButton(root, "QuitButton", "退出", -10.0f - 2.0f * step, Theme::kButtonQuiet)
      .onClick.AddListener(menu, [&menu] { menu.QuitGame(); });

  // What the player keeps from match to match, read once: nothing on this
  // screen changes either.
  SecurePlayerPrefs& secure = world.Service<SecurePlayerPrefs>();
  const std::string name = secure.GetString("PlayerName", "");
  // A missing name and a saved empty one both end up as the placeholder, which is only shown and
  // not written back.
  menu.nicknameText = &CornerChip(root, "Nickname", name.empty() ? "新玩家" : name, {0.0f, 1.0f}, Theme::kInk);
  // The starting sum is the default for a missing key, so a player with nothing saved sees that
  // amount and not 0.
  const long long coins = secure.GetInt(CurrencyManager::MONEY_KEY, CurrencyManager::kStartingMoney);
  menu.coinsText = &CornerChip(root, "Coins", "金币: " + std::to_string(coins), {1.0f, 1.0f}, Theme::kAccent);

  // The version text comes from the arena data, so there is nothing to show without it.
  if (arena) {
    Text& version = UiBuilder::AddText(root, "Version", "版本 " + arena->version, {}, {240.0f, 28.0f}, Theme::kSmallSize);
    version.rectTransform().SetAnchors({1.0f, 0.0f}, {1.0f, 0.0f});
    version.rectTransform().SetPivot({1.0f, 0.0f});
    version.rectTransform().SetAnchoredPosition({-Theme::kMargin, Theme::kMargin});
    version.alignment = TextAnchor::LowerRight;
    version.color = Theme::kInkDim;
    version.raycastTarget = false;
  }
  return menu;
}

}  // namespace soccer
