#include <gtest/gtest.h>

#include <regex>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "game/GameHarness.h"

namespace soccer::gametest {
namespace {

TEST(GameMenu, AFirstLaunchMakesANicknameAndKeepsItAtOnce) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  const std::string name = net.menu(0).NicknameText->GetText();
  EXPECT_TRUE(std::regex_match(name, std::regex("Player[1-9][0-9]{3}"))) << name;
  SecurePlayerPrefs& secure = net.world(0).Service<SecurePlayerPrefs>();
  EXPECT_EQ(secure.GetString("PlayerName"), name);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  EXPECT_EQ(secure.GetString("PlayerName"), name);
  EXPECT_EQ(net.local(0).Nickname.Get().Value(), name);
}

TEST(GameMenu, StoredRegionsOutsideTheTableMeanAsia) {
  struct Case {
    int stored;
    const char* region;
  };
  for (const Case c : {Case{0, "asia"}, Case{1, "us"}, Case{2, "eu"}, Case{3, "sa"}, Case{4, "asia"},
                       Case{-1, "asia"}}) {
    SCOPED_TRACE(c.stored);
    GameHarness net;
    World& w = net.AddPeer();
    w.Service<SecurePlayerPrefs>().SetInt("SelectedRegion", c.stored);
    w.ReloadScene();  // a menu that wakes with that value stored
    net.Step();
    EXPECT_EQ(net.menu(0).appSettingsNew.fixedRegion, c.region);
    EXPECT_EQ(UIGameMenu::RegionForIndex(c.stored), c.region);
  }
  // Choosing in the drop-down stores the index and takes the region for the next start.
  GameHarness net;
  net.AddPeer();
  net.menu(0).RegionDropdown->SetValue(2);
  EXPECT_EQ(net.world(0).Service<SecurePlayerPrefs>().GetInt("SelectedRegion"), 2);
  EXPECT_EQ(net.menu(0).appSettingsNew.fixedRegion, "eu");
  ASSERT_TRUE(net.Join(0, UIGameMenu::kQuickMatch));
  net.Step();
  EXPECT_NE(net.Events(0, "session")[0].find("\"region\":\"eu\""), std::string::npos);
}

// A server that takes the connection and never answers the join.
class SilentServer : public ::testing::Test {
 protected:
  void SetUp() override {
    silent = net.network().CreateServer("silent");
    net.AddPeer();
    net.menu(0).appSettingsNew.regionAddresses["asia"] = "silent";
  }
  // Seconds from the press until the quick match gives up.
  double TimeOut(int retry) {
    net.world(0).Service<PlayerPrefs>().SetInt("Retry", retry);
    const double pressed = net.world(0).time().time;
    net.menu(0).StartGame(UIGameMenu::kQuickMatch);
    net.Step();
    EXPECT_EQ(net.menu(0).Status(), "Connecting...");
    const bool gaveUp = net.StepUntil([&] { return net.world(0).Service<PlayerPrefs>().GetInt("Retry") > retry; },
                                      static_cast<int>(60 * 5 * (retry + 2)));
    EXPECT_TRUE(gaveUp);
    return net.world(0).time().time - pressed;
  }

  GameHarness net;
  std::unique_ptr<MemoryTransport> silent;
};

TEST_F(SilentServer, AQuickMatchGivesUpAfterFiveSecondsTimesOnePlusTheRetries) {
  EXPECT_NEAR(TimeOut(2), 15.0, 0.05);
  // The retry shut the runner down and reloaded the scene; the fresh menu
  // says so and tries again a second later, waiting 5 s longer each time.
  net.Step(2);
  EXPECT_EQ(net.menu(0).Status(), "Retrying...");
  EXPECT_FALSE(net.menu(0).HasRunner());
  net.menu(0).appSettingsNew.regionAddresses["asia"] = "silent";
  net.StepSeconds(1.05);
  EXPECT_EQ(net.menu(0).Status(), "Connecting...");
  EXPECT_TRUE(net.menu(0).HasRunner());
  EXPECT_EQ(net.world(0).Service<PlayerPrefs>().GetInt("Retry"), 3);
  net.StepSeconds(19.8);
  EXPECT_EQ(net.world(0).Service<PlayerPrefs>().GetInt("Retry"), 3);
  net.StepSeconds(0.3);
  EXPECT_EQ(net.world(0).Service<PlayerPrefs>().GetInt("Retry"), 4);
  // Cancel ends the chain and starts from a fresh menu.
  net.Step(2);
  net.menu(0).CancelPress();
  net.Step(2);
  EXPECT_EQ(net.world(0).Service<PlayerPrefs>().GetInt("Retry"), 0);
  EXPECT_TRUE(net.menu(0).Status().empty());
  net.StepSeconds(2.0);
  EXPECT_FALSE(net.menu(0).HasRunner());
}

TEST_F(SilentServer, WithoutRetriesTheWaitIsFiveSeconds) { EXPECT_NEAR(TimeOut(0), 5.0, 0.05); }

TEST(GameMenu, AFailedStartSaysWhyAndKeepsTheJoinButtonsOffUntilCancel) {
  GameHarness net;
  net.AddPeer();
  UIGameMenu& menu = net.menu(0);
  menu.appSettingsNew.regionAddresses.erase("asia");  // nowhere to go
  menu.StartGame(UIGameMenu::kPublicRoom);
  net.Step(2);
  EXPECT_EQ(menu.Status(), "Connection Failed: InvalidRegion");
  for (Button* b : menu.allJoinButtons) EXPECT_FALSE(b->interactable);
  EXPECT_TRUE(menu.CancelButton->ActiveSelf());
  ASSERT_EQ(net.Events(0, "left").size(), 1u);
  EXPECT_NE(net.Events(0, "left")[0].find("Connection Failed: InvalidRegion"), std::string::npos);
  net.StepSeconds(3.0);
  EXPECT_EQ(menu.Status(), "Connection Failed: InvalidRegion");  // nothing retries it
  menu.CancelPress();
  net.Step(2);
  UIGameMenu& fresh = net.menu(0);
  EXPECT_TRUE(fresh.Status().empty());
  for (Button* b : fresh.allJoinButtons) EXPECT_TRUE(b->interactable);
  EXPECT_FALSE(fresh.CancelButton->ActiveSelf());
}

TEST(GameMenu, TheMenuPanelTogglesOnlyInASession) {
  GameHarness net;
  World& w = net.AddPeer(ArenaScenes::kSinglePlayerArena);
  InputService& input = w.Service<InputService>();
  auto press = [&](KeyCode key) {
    input.SetKey(key, true);
    net.Step();
    input.SetKey(key, false);
    net.Step();
  };
  UIGameMenu& menu = net.menu(0);
  GameObject& panel = menu.PanelGroup->gameObject();
  press(KeyCode::P);
  EXPECT_TRUE(panel.ActiveSelf());  // idle: the menu stays
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_TRUE(menu.GameUI->ActiveSelf());
  press(KeyCode::Return);
  EXPECT_TRUE(panel.ActiveSelf());
  press(KeyCode::P);
  EXPECT_FALSE(panel.ActiveSelf());
}

TEST(GameMenu, LeavingShutsTheRunnerDownAndReloadsTheScene) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  UIGameMenu& menu = net.menu(0);
  const ObjectId before = net.gm(0).gameObject().Id();
  {
    World::Scope scope(net.world(0));
    menu.DisconnectClicked();
    menu.DisconnectClicked();  // asked twice: one shutdown
  }
  net.Step(2);
  EXPECT_EQ(net.runner(0), nullptr);
  EXPECT_NE(net.gm(0).gameObject().Id(), before);  // a fresh scene
  EXPECT_TRUE(net.menu(0).PanelGroup->gameObject().ActiveSelf());
  EXPECT_TRUE(net.menu(0).PanelGroup->interactable);
  EXPECT_FALSE(net.menu(0).GameUI->ActiveSelf());
  EXPECT_EQ(net.Events(0, "left").size(), 1u);
  // And the fresh menu starts again.
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
}

TEST(GameMenu, StartingWhileARunnerExistsShutsItDownFirst) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  const ObjectId before = net.gm(0).gameObject().Id();
  net.menu(0).StartGame(UIGameMenu::kSinglePlayer);
  net.Step(2);
  EXPECT_EQ(net.runner(0), nullptr);
  EXPECT_NE(net.gm(0).gameObject().Id(), before);
  EXPECT_TRUE(net.menu(0).Status().empty());
}

}  // namespace
}  // namespace soccer::gametest

namespace soccer::gametest {
namespace {

// Leaving between frames, as the headless client does on --seconds: the
// runner goes at once there (nothing is being stepped), so the menu must let
// go of it before, not read it after. A build with the address sanitizer
// stops on that read; here the leave must also end where a player expects.
TEST(GameMenu, LeavingBetweenFramesLetsGoOfTheRunnerBeforeItGoes) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(1.0);
  ASSERT_NE(net.runner(0), nullptr);
  {
    World::Scope scope(net.world(0));
    net.menu(0).DisconnectClicked();
  }
  EXPECT_EQ(net.runner(0), nullptr) << "the runner outlived its shutdown";
  EXPECT_FALSE(net.menu(0).HasRunner());
  net.StepSeconds(0.5);
  // The reloaded menu is idle and can start again.
  EXPECT_EQ(net.menu(0).Status(), "");
  EXPECT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
}

}  // namespace
}  // namespace soccer::gametest

namespace soccer::gametest {
namespace {

// The link goes dead in a public room: the session ends by itself, and the
// fresh menu tells the player, lets them start again at once, and clears the
// word after a few seconds. A leave of the player's own says nothing.
TEST(GameMenu, ALostSessionIsToldAtTheMenuForAFewSecondsAndAnOwnLeaveIsNot) {
  GameHarness net;
  net.AddPeer();
  ASSERT_TRUE(net.Join(0, UIGameMenu::kPublicRoom, "lost"));
  net.network().SetConditions({.loss = 1.0});
  ASSERT_TRUE(net.StepUntil([&] { return net.runner(0) == nullptr && !net.Events(0, "menuNotice").empty(); }, 600));
  EXPECT_EQ(net.Events(0, "left").size(), 1u);
  UIGameMenu& menu = net.menu(0);
  EXPECT_EQ(menu.Status(), UIGameMenu::kConnectionLost);
  EXPECT_NE(menu.Status().find("disconnected"), std::string::npos);
  net.Step();
  for (const Button* b : menu.allJoinButtons) EXPECT_TRUE(b->interactable) << "the notice keeps no one out";
  EXPECT_FALSE(menu.CancelButton->ActiveSelf());
  net.StepSeconds(UIGameMenu::kConnectionLostSeconds - 0.5);
  EXPECT_EQ(menu.Status(), UIGameMenu::kConnectionLost);
  net.StepSeconds(1.0);
  EXPECT_TRUE(menu.Status().empty());

  // Back on a sound link, in and out by the player's own hand: no notice.
  net.network().SetConditions({});
  ASSERT_TRUE(net.Join(0, UIGameMenu::kPublicRoom, "lost"));
  {
    World::Scope scope(net.world(0));
    net.menu(0).DisconnectClicked();
  }
  net.StepSeconds(1.0);
  EXPECT_EQ(net.Events(0, "left").size(), 2u);
  EXPECT_EQ(net.Events(0, "menuNotice").size(), 1u);
  EXPECT_TRUE(net.menu(0).Status().empty());
}

}  // namespace
}  // namespace soccer::gametest
