#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/GameHarness.h"
#include "game/match/GKBox.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// Four peers in one room; peer 0 is the match authority. Peer 1 judges Red's
// goal (as a keeper's peer would after claiming the box) and holds the ball.
TEST(GoalNet, AGoalJudgedByAnotherPeerIsCreditedEverywhereAndTheAuthorityTakesBallAndBoxes) {
  GameHarness net;
  for (int i = 0; i < 4; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "goalnet")) << "peer " << i;
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).GameStarted && !net.Events(0, "kickoff").empty(); }, 900));
  net.StepSeconds(0.5);
  GKBox& redBox1 = *net.gm(1).GKRedScript;
  {
    World::Scope scope(net.world(1));
    redBox1.Object()->RequestStateAuthority();
    net.ball(1).Object()->RequestStateAuthority();
  }
  ASSERT_TRUE(net.StepUntil(
      [&] { return redBox1.HasStateAuthority() && net.ball(1).Object()->HasStateAuthority(); }, 120));
  ASSERT_TRUE(net.StepUntil([&] {
    World::Scope scope(net.world(1));
    Ball& ball = net.ball(1);
    const Vector3 at = net.gm(1).inGoalRed->transform().Position();
    ball.CurPossessorNO = nullptr;
    ball.rb->SetKinematic(true);
    ball.rb->SetPosition(at);
    ball.transform().SetPosition(at);
    return !net.Events(1, "goal").empty();
  }, 120));
  // Every peer hears of it and sees 1 - 0.
  ASSERT_TRUE(net.StepUntil([&] {
    for (size_t i = 0; i < 4; ++i)
      if (net.Events(i, "goal").empty() || net.gm(i).ScoreBlue != 1) return false;
    return true;
  }, 60));
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(net.Events(i, "goal").size(), 1u) << i;
    EXPECT_NE(net.Events(i, "goal")[0].find("\"blueScored\":true"), std::string::npos) << i;
    EXPECT_EQ(net.gm(i).ScoreRed, 0) << i;
  }
  // During the pause the match authority claims the ball and both boxes.
  ASSERT_TRUE(net.StepUntil([&] {
    return net.ball(0).Object()->HasStateAuthority() && net.gm(0).GKRedScript->HasStateAuthority() &&
           net.gm(0).GKBlueScript->HasStateAuthority();
  }, 90));
  const double goalAt = TimeOf(net.Events(0, "goal")[0]);
  const size_t kickoffs = net.Events(0, "kickoff").size();
  ASSERT_TRUE(net.StepUntil([&] { return net.Events(0, "kickoff").size() > kickoffs; }, 420));
  EXPECT_NEAR(TimeOf(net.Events(0, "kickoff").back()) - goalAt, 5.0, 0.2);
  EXPECT_EQ(net.Events(0, "goal").size(), 1u);  // no second goal from the same ball
  net.Step(30);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(net.gm(i).BlueScoreText->text, "1") << i;
}

TEST(GoalNet, AKeepersPeerClaimsItsOwnBoxOnlyInItsStance) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "keeper")) << "peer " << i;
  }
  net.local(1).TeamID = Team::Blue;
  net.StepSeconds(1.5);  // the repeating claim is running
  GKBox& blue = *net.gm(1).GKBlueScript;
  GKBox& red = *net.gm(1).GKRedScript;
  EXPECT_FALSE(blue.HasStateAuthority());
  {
    // The match authority gives peer 1's footballer Blue's keeper slot; it takes up its stance.
    World::Scope scope(net.world(0));
    net.gm(0).GKBLUENO = net.FootballerOf(1, 0)->Object();
  }
  ASSERT_TRUE(net.StepUntil([&] { return blue.HasStateAuthority(); }, 60));
  EXPECT_TRUE(net.local(1).switchedStance);
  EXPECT_FALSE(red.HasStateAuthority());  // never the other team's box
}

TEST(GoalNet, TheMasterTakesOverTheBallAndABoxWhoseAuthorityPeerLeft) {
  GameHarness net;
  for (int i = 0; i < 3; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "takeover")) << "peer " << i;
  }
  {
    World::Scope scope(net.world(1));
    net.gm(1).GKRedScript->Object()->RequestStateAuthority();
    net.ball(1).Object()->RequestStateAuthority();
  }
  ASSERT_TRUE(net.StepUntil([&] {
    return net.gm(1).GKRedScript->HasStateAuthority() && net.ball(1).Object()->HasStateAuthority();
  }, 120));
  {
    World::Scope scope(net.world(1));
    net.menu(1).DisconnectClicked();
  }
  const double left = net.world(0).time().time;
  ASSERT_TRUE(net.StepUntil([&] {
    return net.gm(0).GKRedScript->HasStateAuthority() && net.ball(0).Object()->HasStateAuthority();
  }, 180));
  EXPECT_LT(net.world(0).time().time - left, 1.6);
}

}  // namespace
}  // namespace soccer::gametest
