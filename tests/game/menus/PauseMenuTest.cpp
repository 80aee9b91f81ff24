#include <gtest/gtest.h>

#include "engine/core/SimulationPause.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameHarness.h"
#include "game/menus/AdManager.h"
#include "game/menus/AdvertLocalProvider.h"
#include "game/menus/MenuNotice.h"
#include "game/menus/PauseMenu.h"
#include "engine/prefs/PlayerPrefs.h"

namespace soccer::gametest {
namespace {

PauseMenu& PauseOf(World& w) { return *w.FindObjectOfType<PauseMenu>(); }

Button& PauseButton(World& w, std::string_view name) {
  Transform* t = PauseOf(w).panel->transform().Find("PauseBox/" + std::string(name));
  EXPECT_NE(t, nullptr) << name;
  return *t->gameObject().GetComponent<Button>();
}

void Press(GameHarness& net, size_t i, KeyCode key) {
  InputService& in = net.world(i).Service<InputService>();
  in.SetKey(key, true);
  net.Step();
  in.SetKey(key, false);
  net.Step();
}

// Online the match cannot stop for one player: the menu covers that
// player's screen, lets go of the footballer, and leaving is a clean leave
// that the others play on through.
TEST(PauseMenuOnline, TheMatchGoesOnTheFootballerIsLetGoAndLeavingIsClean) {
  GameHarness net;
  for (size_t i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "pause"));
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
  net.StepSeconds(1.0);
  World& me = net.world(1);
  InputService& in = me.Service<InputService>();
  in.SetCursorLockState(CursorLockMode::Locked);
  // Walking right, as a player holding D does; the other peer sees it.
  in.SetKey(KeyCode::D, true);
  const Vector3 before = net.FootballerOf(1, 0)->transform().Position();
  net.StepSeconds(1.0);
  ASSERT_GT((net.FootballerOf(1, 0)->transform().Position() - before).Magnitude(), 0.5f) << "D does not walk";

  Press(net, 1, KeyCode::Escape);
  PauseMenu& pause = PauseOf(me);
  ASSERT_TRUE(pause.IsOpen());
  EXPECT_FALSE(me.Service<SimulationPause>().Paused()) << "an online match was stopped";
  EXPECT_TRUE(pause.onlineNote->gameObject().ActiveInHierarchy()) << "the player is not told the match goes on";
  EXPECT_EQ(in.CursorLockState(), CursorLockMode::None) << "the pointer is not free over the menu";

  // D is still held: the footballer slows to a stop and stays, while the
  // session's clock goes on on both sides.
  net.StepSeconds(2.0);  // the run it had carries it a little way
  const Vector3 settled = net.FootballerOf(1, 0)->transform().Position();
  const int tick = net.runner(1)->Tick();
  net.StepSeconds(1.0);
  EXPECT_LT((net.FootballerOf(1, 0)->transform().Position() - settled).Magnitude(), 0.05f)
      << "the footballer walks on under the menu";
  EXPECT_EQ(net.local(1).playerInput->CurrentInput().MoveDirection, Vector2::Zero());
  EXPECT_GE(net.runner(1)->Tick() - tick, 50) << "the session stood still";

  // Escape again is resume: the footballer walks on and the pointer is locked again.
  Press(net, 1, KeyCode::Escape);
  EXPECT_FALSE(pause.IsOpen());
  EXPECT_EQ(in.CursorLockState(), CursorLockMode::Locked);
  const Vector3 resumed = net.FootballerOf(1, 0)->transform().Position();
  net.StepSeconds(1.0);
  EXPECT_GT((net.FootballerOf(1, 0)->transform().Position() - resumed).Magnitude(), 0.5f) << "resume did not give the controls back";
  in.SetKey(KeyCode::D, false);

  Press(net, 1, KeyCode::Escape);
  ASSERT_TRUE(pause.IsOpen());
  ASSERT_TRUE(me.Service<UiSystem>().Click(PauseButton(me, "LeaveMatchButton")));
  ASSERT_TRUE(net.StepUntil([&] { return net.runner(1) == nullptr; })) << "the leave never finished";
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(1, 0) == nullptr; })) << "the leaver's footballer stayed";
  net.StepSeconds(1.0);
  // A clean leave is the runner shut down as asked ("Ok"), as the game
  // menu's own disconnect does it, not a link that went.
  const std::vector<std::string> left = net.Events(1, "left");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find("\"reason\":\"Ok\""), std::string::npos) << left[0];
  EXPECT_TRUE(net.server().log().Contains(LogLevel::Info, "player 2 of session \"pause\""))
      << "the server did not see the leaver go";
  ASSERT_NE(net.runner(0), nullptr);
  EXPECT_TRUE(net.runner(0)->IsRunning()) << "the other player's match ended with the leave";
  EXPECT_NE(net.FootballerOf(0, 0), nullptr);
  EXPECT_TRUE(net.menu(1).PanelShown()) << "the leaver is not back at the menu";
}

// The menu opens only over a running match: not over the game menu, and
// not while a session is being started.
TEST(PauseMenuOnline, EscapeAtTheMenuOpensNothing) {
  GameHarness net;
  net.AddPeer();
  Press(net, 0, KeyCode::Escape);
  EXPECT_FALSE(PauseOf(net.world(0)).IsOpen());
  EXPECT_FALSE(net.world(0).Service<SimulationPause>().Paused());
}

// An interstitial comes up with the menu after a match, but never over a
// menu that comes up to reconnect: a quick match being retried after its
// timeout (the retry count set, the scene reloaded, as the timeout does) or
// a lost link being told.
TEST(AdvertOverReconnect, AnArmedLoadedInterstitialWaitsWhileTheMenuReconnects) {
  struct Case {
    const char* what;
    int retry;           // "Retry" as the timeout leaves it
    bool linkLost;       // the session went under the player's feet
    std::string status;  // what the menu says; the advert must not cover it
    bool advert;
  };
  const Case cases[] = {
      {"a quick match retried", 1, false, "Retrying...", false},
      {"a lost link", 0, true, std::string(UIGameMenu::kConnectionLost), false},
      // The same armed, loaded advert comes up with a plain menu, so the
      // cases above are not passing for want of an advert.
      {"a plain menu", 0, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness net;
    net.AddPeer();
    World& w = net.world(0);
    AdManager& ads = *w.GetInstance<AdManager>();
    auto& local = *static_cast<AdvertLocalProvider*>(ads.provider);
    ASSERT_TRUE(net.StepUntil([&] { return local.IsLoaded(AdvertKind::Interstitial); }, 1200));
    ads.adShowed = 0;  // armed, as after a match
    w.Service<PlayerPrefs>().SetInt("Retry", c.retry);
    if (c.linkLost) w.Service<MenuNotice>().Post(std::string(UIGameMenu::kConnectionLost));
    w.ReloadScene();
    net.Step();  // the fresh menu's first frame
    EXPECT_EQ(net.menu(0).Status(), c.status);
    EXPECT_EQ(local.IsShowing(), c.advert);
    EXPECT_EQ(ads.adShowed, c.advert ? 1 : 0) << "an advert that did not play was spent";
  }
}

}  // namespace
}  // namespace soccer::gametest
