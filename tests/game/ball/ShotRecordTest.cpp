#include <gtest/gtest.h>

#include "game/GameHarness.h"

namespace soccer::gametest {
namespace {

// The touch record travels with the ball's state: a peer that sees the shot's
// state knows the shooter whether or not the shot's RPC has reached it, and
// counts each shot once.
TEST(ShotRecord, ThePeersReadTheShooterFromTheBallsStateAndCountEachShotOnce) {
  GameHarness net;
  for (size_t i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "record"));
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
  {
    World::Scope scope(net.world(1));
    net.local(1).RPC_SetTeam(Team::Blue);
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(1, 0)->TeamID.Get() == Team::Blue; }));
  // Peer 1 takes the ball's authority and shoots twice.
  bool held = false;
  {
    World::Scope scope(net.world(1));
    net.ball(1).auth->RequestAuthority(true, [&] { held = true; });
  }
  ASSERT_TRUE(net.StepUntil(
      [&] { return held && net.ball(0).Object()->StateAuthority() == net.runner(1)->LocalPlayer(); }));
  for (int shot = 0; shot < 2; ++shot) {
    {
      World::Scope scope(net.world(1));
      net.ball(1).ShootBall({0, 0.5f, 0}, {10, 2, 0}, {}, 0, &net.local(1), false);
    }
    net.StepSeconds(0.3);
  }
  Player* shooter = net.FootballerOf(1, 0);
  EXPECT_EQ(net.ball(0).LastTouchedBlue, shooter);
  EXPECT_EQ(net.ball(0).SecondLastTouchedBlue, shooter);  // its own two shots, not three
  EXPECT_EQ(net.ball(0).LastTouchedRed, nullptr);
  // The state alone says it: peer 0 forgets, and the next state update tells it again.
  net.ball(0).LastTouchedBlue = nullptr;
  net.Step();
  EXPECT_EQ(net.ball(0).LastTouchedBlue, shooter);
  // A goal peer 0 hears of is credited to that shooter.
  {
    World::Scope scope(net.world(0));
    net.gm(0).RPC_GoalScored(true);
  }
  const auto goals = net.Events(0, "goal");
  ASSERT_EQ(goals.size(), 1u);
  EXPECT_NE(goals[0].find("\"scorer\":" + std::to_string(shooter->Object()->Id())), std::string::npos) << goals[0];
  // The shooter's peer goes: its record reads as nobody, and nothing throws.
  {
    World::Scope scope(net.world(1));
    net.menu(1).DisconnectClicked();
  }
  ASSERT_NO_THROW(net.StepSeconds(1.0));
  EXPECT_EQ(net.ball(0).LastTouchedBlue, nullptr);
  EXPECT_EQ(net.ball(0).SecondLastTouchedBlue, nullptr);
}

}  // namespace
}  // namespace soccer::gametest
