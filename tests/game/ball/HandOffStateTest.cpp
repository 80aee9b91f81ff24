#include <gtest/gtest.h>

#include "game/GameHarness.h"

namespace soccer::gametest {
namespace {

// Over a lossy link the ball's state can reach the peer that held the ball
// before the reliable notice that it no longer does. That peer ignores the
// words (they are for an object it still thinks it holds), and must not let
// the server count them as delivered: the possessor is written once at the
// take and not again, so it would stay none there for as long as he keeps the
// ball, and a goal he carries in would be credited to nobody. Each seed is
// another loss pattern.
TEST(HandOffState, TheOldHolderOfTheBallLearnsWhoTookItWhateverArrivesFirst) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameHarness net(seed);
    for (size_t i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "handoff"));
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
    ASSERT_TRUE(net.ball(0).HasStateAuthority());
    LinkConditions lossy;
    lossy.latency = 0.03;
    lossy.jitter = 0.3;
    lossy.loss = 0.5;
    net.network().SetConditions(lossy);
    {
      World::Scope scope(net.world(1));
      Ball& ball = net.ball(1);
      ball.auth->RequestAuthority(true, [&] { ball.Rpc_ChangePossesorToAll(net.local(1).Object(), true); });
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.ball(1).curPossesor() == &net.local(1); }, 1200));
    // Nothing about the ball changes from here on but what its holder's steps move.
    ASSERT_TRUE(net.StepUntil([&] { return !net.ball(0).HasStateAuthority(); }, 1200));
    net.StepSeconds(3.0);
    EXPECT_EQ(net.ball(0).curPossesor(), net.FootballerOf(1, 0));
  }
}

}  // namespace
}  // namespace soccer::gametest
