#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiSystem.h"
#include "game/GameHarness.h"

namespace soccer::gametest {
namespace {

// Presses a join button of the online page the way a player does, opening
// that page first if it is not shown.
void Press(GameHarness& net, size_t peer, int startCondition) {
  UIGameMenu& menu = net.menu(peer);
  UiSystem& ui = net.world(peer).Service<UiSystem>();
  if (!menu.onlineUI->ActiveSelf())
    for (Button* b : net.world(peer).FindObjectsOfType<Button>())
      if (b->gameObject().Name() == "OnlineButton") {
        ASSERT_TRUE(ui.Click(*b));
      }
  ASSERT_TRUE(ui.Click(*menu.allJoinButtons[static_cast<size_t>(startCondition)]));
}

// A stranger plays in a listed room. A player presses the private-room
// button with an empty name: refused with a notice, no session anywhere
// new, and certainly not the stranger's; once a name is typed the notice
// goes and the same button makes the private room.
TEST(RoomName, AnEmptyPrivateNameIsRefusedAndNeverLandsInAStrangersRoom) {
  GameHarness net;
  net.AddPeer();
  ASSERT_TRUE(net.Join(0, UIGameMenu::kQuickMatch));
  net.AddPeer();
  UIGameMenu& menu = net.menu(1);
  Press(net, 1, UIGameMenu::kPrivateRoom);
  net.StepSeconds(2.0);
  EXPECT_EQ(menu.Status(), "私人房间需要房间名");
  EXPECT_FALSE(menu.HasRunner());
  EXPECT_EQ(net.server().SessionCount(), 1u);
  for (Button* b : menu.allJoinButtons) EXPECT_TRUE(b->interactable) << "the player can fix the name and go on";

  menu.RoomTextPrivate->SetText("friends");
  EXPECT_TRUE(menu.Status().empty());
  Press(net, 1, UIGameMenu::kPrivateRoom);
  ASSERT_TRUE(net.StepUntil([&] { return net.runner(1) && net.runner(1)->IsRunning(); }));
  EXPECT_EQ(net.server().SessionCount(), 2u);
  EXPECT_EQ(net.runner(1)->SessionInfo().Name(), "friends");
}

// Someone plays in the public room of a 32-letter name; a player pastes
// that name with 8 more letters. Refused with the notice: not cut down and
// let into the other room.
TEST(RoomName, ANameLongerThanTheLimitIsRefusedNotCutIntoAnotherRoomsName) {
  const std::string name32(32, 'a');
  GameHarness net;
  net.AddPeer();
  ASSERT_TRUE(net.Join(0, UIGameMenu::kPublicRoom, name32));
  net.AddPeer();
  UIGameMenu& menu = net.menu(1);
  menu.RoomTextPublic->SetText(name32 + "bbbbbbbb");
  EXPECT_EQ(menu.RoomTextPublic->GetText(), name32 + "bbbbbbbb") << "the field cut the name";
  Press(net, 1, UIGameMenu::kPublicRoom);
  net.StepSeconds(2.0);
  EXPECT_EQ(menu.Status(), "房间名最多32个字");
  EXPECT_FALSE(menu.HasRunner());
  ASSERT_NE(net.runner(0), nullptr);
  EXPECT_EQ(net.runner(0)->ActivePlayers().size(), 1u);
}

// Eleven Chinese characters are 33 bytes: within the limit, they are a room.
TEST(RoomName, ElevenChineseCharactersAreARoomForEveryoneWhoTypesThem) {
  const std::string name = "十一个字的中文房间名字";
  GameHarness net;
  for (size_t i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, name)) << net.menu(i).Status();
    EXPECT_EQ(net.runner(i)->SessionInfo().Name(), name);
  }
  EXPECT_EQ(net.runner(0)->ActivePlayers().size(), 2u);
}

}  // namespace
}  // namespace soccer::gametest
