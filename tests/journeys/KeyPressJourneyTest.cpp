// Enter and Space press the button the keyboard's focus rests on, through
// the game's own frame; in play Enter keeps opening the arena menu.

#include <string>
#include <vector>

#include "game/menus/UIGameMenu.h"
#include "journeys/Journey.h"
#include "net/NetworkRunner.h"

namespace soccer::journey {
namespace {

// The main menu's buttons in Tab order: single player (scene 2), online (scene 1).
TEST_F(JourneyTest, EnterOrSpaceOnTheFocusedMenuButtonOpensItsScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int scene;  // where the presses leave the player
  };
  const Case cases[] = {
      {"Tab, Enter", {"!Tab", "!Return"}, 2},
      {"Tab, Tab, Space", {"!Tab", "!Tab", "!Space"}, 1},
      {"Enter with no focus", {"!Return"}, 0},
      {"Space with no focus", {"!Space"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Launch l = Play(c.keys, 3.0);
    ASSERT_EQ(l.code, 0) << l.err;
    EXPECT_EQ(l.world().ActiveScene(), c.scene);
  }
}

// A focus left on the arena menu's start button when the menu closed: in
// play that button is hidden, so Enter opens the menu again and starts nothing.
TEST_F(JourneyTest, InPlayEnterOpensTheArenaMenuWhateverTheFocusWasLeftOn) {
  const Launch l = Play(FirstVisit({"!Tab", "SinglePlayerButton", "@1", "!Return", "@1"}), 6.0);
  ASSERT_EQ(l.code, 0) << l.err;
  const UIGameMenu* menu = l.world().FindObjectOfType<UIGameMenu>(true);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->PanelShown()) << "Enter in play did not open the arena menu";
  const NetworkRunner* runner = NetworkRunner::Find(l.world());
  EXPECT_TRUE(runner && runner->IsRunning()) << "the match did not go on under the menu";
}

// In the arena menu the focus starts on the first button, 单人游戏: Enter
// starts the match, and that Enter does not also bring the menu back.
TEST_F(JourneyTest, EnterOnTheArenaMenusFocusedButtonPressesItAndTogglesNothing) {
  const Launch l = Play(FirstVisit({"!Tab", "!Return", "@1"}), 6.0);
  ASSERT_EQ(l.code, 0) << l.err;
  const NetworkRunner* runner = NetworkRunner::Find(l.world());
  ASSERT_TRUE(runner && runner->IsRunning()) << "Enter did not start the match";
  const UIGameMenu* menu = l.world().FindObjectOfType<UIGameMenu>(true);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->PanelShown()) << "the Enter that started the match opened the menu again";
}

}  // namespace
}  // namespace soccer::journey
