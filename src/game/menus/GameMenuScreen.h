#pragma once

#include <string>

namespace soccer {

class Dropdown;
class Transform;
class GameObject;
class PauseMenu;
class UIGameMenu;
class World;

// The arena's game menu as UI-model objects: the start page (single-player,
// online), the online page (nickname, region, quick match, public and private
// room names with their buttons), the single-player team-size drop-downs,
// the status line with its cancel button
// and the two link buttons, wired to a new UIGameMenu, which is then enabled.
class GameMenuScreen {
 public:
  struct Settings {
    int maxPlayerCount = 8;
    std::string version = "1";
    std::string videoChannelURL;
    std::string communityChatURL;
    int singlePlayerScene = -1;  // UIGameMenu::singlePlayerScene
  };
  struct Built {
    UIGameMenu* menu = nullptr;
    GameObject* root = nullptr;
    // The single-player team sizes: allied bots (0 … 2) and enemy bots (0 … 3).
    Dropdown* allyNumberDropDown = nullptr;
    Dropdown* enemyNumberDropDown = nullptr;
    Dropdown* botLevelDropDown = nullptr;  // how hard the enemy bots play (SpawnBots::kLevelLabels)
  };

  // `gameUI` is the in-match HUD the menu shows once a session runs.
  static Built Build(World& world, GameObject& gameUI, const Settings& settings);
  // Buttons on the start page that open the customization and options
  // screens (either may be missing), and the one that plays a rewarded advert.
  static void AddScreenButtons(const Built& menu, GameObject* customization, GameObject* options,
                               GameObject* redeem = nullptr);
  // The start page's button that opens the touch layout editor, which then
  // stands in for the menu panel until its own Back button hides it.
  static void AddLayoutEditorButton(const Built& menu, GameObject& editor);
  // The in-match pause menu (resume, options, leave), over the match and
  // under the screens it opens; `options` may be missing.
  static PauseMenu& AddPauseMenu(const Built& menu, GameObject* options);

 private:
  // Below the allies' choice on the start page; normal by default.
  static Dropdown& AddBotLevelDropDown(Transform& startPage);
};

}  // namespace soccer
