#include <gtest/gtest.h>

#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/match/GKBox.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// Four peers in one room; peer 0 is the match authority, peer 1's footballer
// keeps Blue's goal. Its peer judges that goal while it keeps it; during a
// goal pause the match authority holds the ball and both boxes, and the
// keeper's peer takes its box back once it keeps goal again after the kick-off.
TEST(GoalkeepingNet, TheMatchAuthorityHoldsBothBoxesThroughAGoalPauseAndTheKeeperReclaimsItsBoxAfter) {
  GameHarness net;
  for (int i = 0; i < 4; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "keeperbox")) << "peer " << i;
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).GameStarted && !net.Events(0, "kickoff").empty(); }, 900));
  Player& keeper = net.local(1);
  auto intoBlueGoal = [&] {
    World::Scope scope(net.world(1));
    keeper.TeamID = Team::Blue;
    keeper.RPC_Teleport({41, 0, 1}, {-41, 2, 0});
  };
  intoBlueGoal();
  GKBox& keepersBox = *net.gm(1).GKBlueScript;
  ASSERT_TRUE(net.StepUntil([&] { return keeper.switchedStance && keepersBox.HasStateAuthority(); }, 120));
  EXPECT_FALSE(net.gm(1).GKRedScript->HasStateAuthority());

  {
    World::Scope scope(net.world(0));
    net.gm(0).RPC_GoalScoredAuthority(true);
  }
  const double goalAt = TimeOf(net.Events(0, "goal").at(0));
  GameManager& authority = net.gm(0);
  auto authorityHoldsAll = [&] {
    return authority.GKBlueScript->HasStateAuthority() && authority.GKRedScript->HasStateAuthority() &&
           net.ball(0).Object()->HasStateAuthority();
  };
  ASSERT_TRUE(net.StepUntil(authorityHoldsAll, 60));
  // The keeper is still in its goal and in its stance, yet through the rest of
  // the pause the boxes stay with the match authority.
  int frames = 0;
  while (net.world(0).time().time < goalAt + 3.9) {
    net.Step();
    ++frames;
    ASSERT_TRUE(authorityHoldsAll()) << "lost after " << frames << " frames";
    ASSERT_FALSE(keepersBox.HasStateAuthority());
  }
  EXPECT_TRUE(keeper.switchedStance);

  // Everyone goes back to the kick-off points, and play restarts.
  const size_t kickoffs = net.Events(0, "kickoff").size();
  ASSERT_TRUE(net.StepUntil([&] { return net.Events(0, "kickoff").size() > kickoffs; }, 180));
  ASSERT_TRUE(net.StepUntil([&] { return !net.gm(1).GoalScored; }, 30));
  // Back in its goal, the keeper's peer judges it again.
  intoBlueGoal();
  ASSERT_TRUE(net.StepUntil([&] { return keeper.switchedStance && keepersBox.HasStateAuthority(); }, 120));
  EXPECT_FALSE(net.gm(0).GKBlueScript->HasStateAuthority());
  EXPECT_TRUE(net.gm(0).GKRedScript->HasStateAuthority());
}

// A keeper on one peer catches a ball whose authority another peer holds:
// the catch waits for the authority, then every peer sees the keeper holding it.
TEST(GoalkeepingNet, AKeeperCatchesABallHeldByAnotherPeersAuthority) {
  GameHarness net;
  for (int i = 0; i < 4; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "keepercatch")) << "peer " << i;
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).GameStarted && !net.Events(0, "kickoff").empty(); }, 900));
  Player& keeper = net.local(1);
  {
    World::Scope scope(net.world(1));
    keeper.TeamID = Team::Blue;
    keeper.RPC_Teleport({41, 0, 0}, {-41, 2, 0});
  }
  {
    World::Scope scope(net.world(2));
    net.local(2).TeamID = Team::Red;
  }
  ASSERT_TRUE(net.StepUntil([&] { return keeper.switchedStance; }, 120));
  ASSERT_TRUE(net.ball(0).Object()->HasStateAuthority());
  // The match authority's ball, still in front of the keeper.
  {
    World::Scope scope(net.world(0));
    Ball& ball = net.ball(0);
    const Vector3 at(40.0f, 1.0f, 0.0f);
    ball.CurPossessorNO = nullptr;
    ball.rb->SetKinematic(true);
    ball.rb->SetPosition(at);
    ball.transform().SetPosition(at);
  }
  keeper.timers.KickCooldownTimer = -1.0f;
  BallTestAccess::IFramesPossess(net.ball(1)) = 10.0f;  // the keeper does not just pick it up: it has to dive
  // Peer 1 saw the ball jump there: its reach waits for the ball's speed estimate to settle.
  ASSERT_TRUE(net.StepUntil([&] { return keeper.BallNearby; }, 400));
  BallTestAccess::lastPossesedByClientSide(net.ball(1)) = net.FootballerOf(2, 1);  // a Red shot, as peer 1 saw it
  keeper.timers.GKCatchCooldown = keeper.timers.ActionTimer = -1.0f;
  {
    World::Scope scope(net.world(1));
    GameplayInput dive;
    dive.Shift = true;
    keeper.HandleGK(dive);
  }
  ASSERT_EQ(net.Events(1, "save").size(), 1u);
  EXPECT_NE(net.Events(1, "save")[0].find("\"near\":false"), std::string::npos);
  ASSERT_TRUE(net.StepUntil([&] {
    for (size_t i = 0; i < 4; ++i)
      if (net.ball(i).curPossesor() != net.FootballerOf(1, i)) return false;
    return true;
  }, 120));
  EXPECT_TRUE(net.ball(1).Object()->HasStateAuthority());
  for (size_t i : {0u, 2u, 3u}) EXPECT_TRUE(net.Events(i, "save").empty()) << i;
}

}  // namespace
}  // namespace soccer::gametest
