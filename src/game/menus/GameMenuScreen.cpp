/*
 * Builds the arena's menu in code as one canvas of panels, texts and buttons, and wires it to
 * UIGameMenu and PauseMenu through listeners. Build comes first: the other public functions take
 * its Built and hang more buttons, or the pause menu, on the same tree. A press runs a listener,
 * which either switches objects on and off or hands over to the menu component. Screens opened
 * from here get a CoveringScreen, so that they take the place of the panel beneath them.
 */
#include "game/menus/GameMenuScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CoveringScreen.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/bots/SpawnBots.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/RoomListPanel.h"
#include "game/menus/UIGameMenu.h"

namespace soccer {

GameMenuScreen::Built GameMenuScreen::Build(World& world, GameObject& gameUI, const Settings& settings) {
  Canvas& canvas = UiBuilder::AddCanvas(world, "GameMenu", 20);
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720});
  Transform& root = canvas.transform();
  root.gameObject().SetActive(false);  // the menu wakes with every reference in place
  UIGameMenu& menu = root.gameObject().AddComponent<UIGameMenu>();
  menu.MaxPlayerCount = settings.maxPlayerCount;
  menu.version = settings.version;
  menu.videoChannelURL = settings.videoChannelURL;
  menu.communityChatURL = settings.communityChatURL;
  menu.singlePlayerScene = settings.singlePlayerScene;
  menu.GameUI = &gameUI;

  Image& panel = UiBuilder::AddImage(root, "MenuPanel", {0, 0}, {640, 560}, {0.08f, 0.1f, 0.14f, 0.92f});
  // Both pages, the status line and the link buttons hang under this panel, so a screen that
  // covers this one object stands in for them all. The pause menu is built under the root instead
  // and is not affected.
  menu.PanelGroup = &panel.gameObject().AddComponent<CanvasGroup>();
  Transform& p = panel.transform();

  // Start page.
  GameObject& start = UiBuilder::AddRect(p, "StartMenu", {0, 40}, {600, 400}).gameObject();
  menu.startMenuUI = &start;
  Text& title = UiBuilder::AddText(start.transform(), "Title", "足球", {0, 140}, {500, 80}, 48);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Color::White();
  Button& single = UiBuilder::AddButton(start.transform(), "SinglePlayerButton", "单人游戏", {0, 20}, {300, 70});
  // The captured name is a reference to the component, not to a local of Build, so the listener
  // stays valid after Build returns, as long as the component lives.
  single.onClick.AddListener(menu, [&menu] { menu.StartGame(UIGameMenu::kSinglePlayer); });
  Button& online = UiBuilder::AddButton(start.transform(), "OnlineButton", "在线游戏", {0, -70}, {300, 70});

  // The single-player team sizes beside its button. A full match by default:
  // the player and two allies against three, the most a side may field.
  auto sizes = [&start](const char* name, const char* label, float x, int most) {
    // The options run from 0 to `most`, so an option's index is also the number of bots it stands
    // for. With most = 3 the list is 0, 1, 2, 3, and setting value 3 below picks the label "3".
    // Starting the list at 1 would break that match.
    std::vector<std::string> options;
    for (int n = 0; n <= most; ++n) options.push_back(std::to_string(n));
    Text& caption = UiBuilder::AddText(start.transform(), std::string(name) + "Label", label, {x, 65}, {120, 30}, 20);
    caption.alignment = TextAnchor::MiddleCenter;
    caption.color = Color::White();
    Dropdown& d = UiBuilder::AddDropdown(start.transform(), name, options, {x, 20}, {100, 50});
    d.SetValueWithoutNotify(most);
    d.RefreshShownValue();
    return &d;
  };
  Dropdown* allies = sizes("AllyNumberDropDown", "队友", -230, SpawnBots::kMaxAllies);
  Dropdown* enemies = sizes("EnemyNumberDropDown", "对手", 230, SpawnBots::kMaxEnemies);
  Dropdown* level = &AddBotLevelDropDown(start.transform());

  // Online page.
  GameObject& onlinePage = UiBuilder::AddRect(p, "OnlineMenu", {0, 40}, {600, 420}).gameObject();
  menu.onlineUI = &onlinePage;
  Transform& o = onlinePage.transform();
  // The two pages share one place in the panel, so this listener and the Back button's always
  // switch them as a pair, leaving one page visible.
  online.onClick.AddListener(menu, [&start, &onlinePage] {
    start.SetActive(false);
    onlinePage.SetActive(true);
  });
  menu.NicknameText = &UiBuilder::AddInputField(o, "NicknameText", "昵称", {-80, 170}, {300, 50});
  menu.NicknameText->characterLimit = 16;
  menu.RegionDropdown = &UiBuilder::AddDropdown(o, "RegionDropdown", {"亚洲", "美洲", "欧洲", "南美"}, {170, 170},
                                                {160, 50});
  menu.RegionDropdown->onValueChanged.AddListener(menu, [&menu](int) { menu.OnRegionChanged(); });
  Button& quick = UiBuilder::AddButton(o, "QuickMatchButton", "快速比赛", {0, 90}, {460, 60});
  quick.onClick.AddListener(menu, [&menu] { menu.StartGame(UIGameMenu::kQuickMatch); });
  // The fields hold more than a room name may have, so a long name is
  // refused with a notice rather than cut into the name of another room.
  const int roomFieldLimit = 2 * static_cast<int>(UIGameMenu::kMaxRoomNameChars);
  menu.RoomTextPublic = &UiBuilder::AddInputField(o, "RoomTextPublic", "公开房间名（32字以内）", {-90, 10}, {280, 50});
  // If the name limit is the 32 that the prompt text gives, the field takes up to 64 characters,
  // so a name of 33 can still be typed and then refused.
  menu.RoomTextPublic->characterLimit = roomFieldLimit;
  menu.RoomTextPublic->onValueChanged.AddListener(menu, [&menu](const std::string&) { menu.RoomNameEdited(); });
  Button& pub = UiBuilder::AddButton(o, "PublicRoomButton", "公开房间", {160, 10}, {180, 50});
  pub.onClick.AddListener(menu, [&menu] { menu.StartGame(UIGameMenu::kPublicRoom); });
  menu.RoomTextPrivate = &UiBuilder::AddInputField(o, "RoomTextPrivate", "私人房间名（32字以内）", {-90, -60}, {280, 50});
  menu.RoomTextPrivate->characterLimit = roomFieldLimit;
  menu.RoomTextPrivate->onValueChanged.AddListener(menu, [&menu](const std::string&) { menu.RoomNameEdited(); });
  Text& privacy = UiBuilder::AddText(o, "PrivateRoomNote", "私人房间与同名的公开房间互不相通", {0, -102}, {560, 26}, 16);
  privacy.alignment = TextAnchor::MiddleCenter;
  privacy.color = Color::White();
  Button& priv = UiBuilder::AddButton(o, "PrivateRoomButton", "私人房间", {160, -60}, {180, 50});
  priv.onClick.AddListener(menu, [&menu] { menu.StartGame(UIGameMenu::kPrivateRoom); });
  Button& back = UiBuilder::AddButton(o, "BackButton", "返回", {0, -165}, {200, 50});
  back.onClick.AddListener(menu, [&start, &onlinePage] {
    onlinePage.SetActive(false);
    start.SetActive(true);
  });
  RoomListPanel::Build(o, menu);
  // Hidden only after it has been filled, which leaves the start page as the one the player sees
  // first.
  onlinePage.SetActive(false);
  // The four buttons that call StartGame. The online button stays out, as it only changes the
  // page; a new button that starts a session belongs in this list.
  menu.allJoinButtons = {&single, &quick, &pub, &priv};

  // Status line, cancel and links.
  menu.StatusText = &UiBuilder::AddText(p, "StatusText", "", {0, -200}, {600, 40}, 22);
  menu.StatusText->alignment = TextAnchor::MiddleCenter;
  menu.StatusText->color = Color::White();
  Button& cancel = UiBuilder::AddButton(p, "CancelButton", "取消", {0, -250}, {200, 50});
  cancel.onClick.AddListener(menu, [&menu] { menu.CancelPress(); });
  menu.CancelButton = &cancel.gameObject();
  Button& video = UiBuilder::AddButton(p, "VideoButton", "视频", {-250, -250}, {100, 40});
  video.onClick.AddListener(menu, [&menu] { menu.YoutubeLink(); });
  Button& chat = UiBuilder::AddButton(p, "ChatButton", "社区", {250, -250}, {100, 40});
  chat.onClick.AddListener(menu, [&menu] { menu.DiscordLink(); });

  root.gameObject().SetActive(true);
  // The pointers refer to objects in the world's tree and own nothing, so they must not be used
  // once the menu's scene has gone.
  return {&menu, &root.gameObject(), allies, enemies, level};
}

Dropdown& GameMenuScreen::AddBotLevelDropDown(Transform& startPage) {
  // The labels are copied in their own order and the default is picked by casting BotLevel::Normal
  // to an index, so kLevelLabels must keep the order of the BotLevel values.
  const std::vector<std::string> options(SpawnBots::kLevelLabels.begin(), SpawnBots::kLevelLabels.end());
  // The allies' box is centred at y 20 and is 50 high, so it ends at -5; this caption spans -10 to
  // -40 and the box below it -45 to -95, which keeps the column free of overlaps.
  Text& caption = UiBuilder::AddText(startPage, "BotLevelDropDownLabel", "难度", {-230, -25}, {120, 30}, 20);
  caption.alignment = TextAnchor::MiddleCenter;
  caption.color = Color::White();
  Dropdown& d = UiBuilder::AddDropdown(startPage, "BotLevelDropDown", options, {-230, -70}, {100, 50});
  d.SetValueWithoutNotify(static_cast<int>(BotLevel::Normal));
  d.RefreshShownValue();
  return d;
}

void GameMenuScreen::AddScreenButtons(const Built& built, GameObject* customization, GameObject* options,
                                      GameObject* redeem) {
  // Needs a Built that came from Build: the menu pointer in a default one is null, and it is
  // dereferenced here without a check.
  UIGameMenu& menu = *built.menu;
  if (!menu.startMenuUI) return;
  Transform& page = menu.startMenuUI->transform();
  auto opener = [&](const char* name, const char* label, float x, GameObject* screen) {
    // A missing screen gets no button. The others keep their fixed places, so the row then shows a
    // gap instead of closing up.
    if (!screen) return;
    // The screen stands in for the menu panel until it is closed.
    if (menu.PanelGroup) {
      // The options screen may be given both here and to AddPauseMenu. Looking for the component
      // first keeps it to one per screen, whichever function runs first.
      CoveringScreen* cover = screen->GetComponent<CoveringScreen>();
      if (!cover) cover = &screen->AddComponent<CoveringScreen>();
      cover->Cover(menu.PanelGroup->gameObject());
    }
    // The pointer is captured by value because `screen` is a parameter of this lambda and is gone
    // by the time the button is pressed.
    UiBuilder::AddButton(page, name, label, {x, -150}, {135, 50}).onClick.AddListener(menu, [screen] {
      screen->SetActive(true);
    });
  };
  // Centres are 148 apart and buttons 135 wide, which leaves 13 between neighbours across all four
  // places, the advert button at 74 included.
  opener("CustomizeButton", "自定义", -222, customization);
  opener("OptionsButton", "设置", -74, options);
  UiBuilder::AddButton(page, "RewardedAdButton", "看广告", {74, -150}, {135, 50})
      .onClick.AddListener(menu, [&menu] { menu.ShowRewardedAD(); });
  opener("RedeemButton", "兑换码", 222, redeem);
}

void GameMenuScreen::AddLayoutEditorButton(const Built& built, GameObject& editor) {
  UIGameMenu& menu = *built.menu;
  if (!menu.startMenuUI) return;
  if (menu.PanelGroup) {
    // The same steps as for the other screens; without a panel group the button still opens the
    // editor, but nothing is covered.
    CoveringScreen* cover = editor.GetComponent<CoveringScreen>();
    if (!cover) cover = &editor.AddComponent<CoveringScreen>();
    cover->Cover(menu.PanelGroup->gameObject());
  }
  // Under the row of screen buttons, above the status line.
  UiBuilder::AddButton(menu.startMenuUI->transform(), "LayoutButton", "触控布局", {0, -203}, {200, 30})
      .onClick.AddListener(menu, [&editor] { editor.SetActive(true); });
}

}  // namespace soccer

namespace soccer {

PauseMenu& GameMenuScreen::AddPauseMenu(const Built& built, GameObject* options) {
  UIGameMenu& menu = *built.menu;
  Transform& root = built.root->transform();
  // On a holder that is always awake, so Escape reaches it with the menu shut.
  RectTransform& holder = UiBuilder::AddRect(root, "PauseMenu", {0, 0}, {0, 0});
  UiBuilder::Stretch(holder);
  // The fields are filled in after the component has been added, so PauseMenu has to cope with
  // null ones; its methods check them before use.
  PauseMenu& pause = holder.gameObject().AddComponent<PauseMenu>();
  pause.gameMenu = &menu;
  pause.optionsScreen = options;

  // The pitch shows dimmed behind the box.
  Image& shade = UiBuilder::AddImage(holder.transform(), "PausePanel", {}, {}, {0.0f, 0.0f, 0.0f, 0.55f});
  UiBuilder::Stretch(shade.rectTransform());
  // PauseMenu::IsOpen reads this object's own active flag, so the shade is both the picture and
  // the record of whether the menu is open.
  pause.panel = &shade.gameObject();
  Image& box = UiBuilder::AddImage(shade.transform(), "PauseBox", {0, 0}, {440, 420}, {0.08f, 0.1f, 0.14f, 1.0f});
  Transform& b = box.transform();
  Text& title = UiBuilder::AddText(b, "Title", "暂停", {0, 160}, {400, 60}, 40);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Color::White();
  // PauseMenu::Open shows this line only when the match is not single-player, since only a
  // single-player match is stopped by the pause.
  pause.onlineNote = &UiBuilder::AddText(b, "OnlineNote", std::string(PauseMenu::kOnlineNote), {0, 115}, {400, 30}, 18);
  pause.onlineNote->alignment = TextAnchor::MiddleCenter;
  pause.onlineNote->color = {0.85f, 0.85f, 0.6f, 1.0f};
  UiBuilder::AddButton(b, "ResumeButton", "继续比赛", {0, 45}, {300, 64}).onClick.AddListener(pause, [&pause] {
    pause.Resume();
  });
  Button& settings = UiBuilder::AddButton(b, "PauseOptionsButton", "设置", {0, -35}, {300, 64});
  settings.onClick.AddListener(pause, [&pause] { pause.OpenOptions(); });
  // The button is built even without an options screen and then hidden, so the other two keep
  // their places.
  settings.gameObject().SetActive(options != nullptr);
  UiBuilder::AddButton(b, "LeaveMatchButton", "离开比赛", {0, -115}, {300, 64}).onClick.AddListener(pause, [&pause] {
    pause.LeaveMatch();
  });
  // Starts the menu closed. Left active, it would count as open before any match had begun.
  shade.gameObject().SetActive(false);
  if (options) {
    CoveringScreen* cover = options->GetComponent<CoveringScreen>();
    if (!cover) cover = &options->AddComponent<CoveringScreen>();
    // Covers the shade and not the holder: the holder carries PauseMenu, whose Update must go on
    // running to read Escape while the options are open.
    cover->Cover(shade.gameObject());
  }
  return pause;
}

}  // namespace soccer
