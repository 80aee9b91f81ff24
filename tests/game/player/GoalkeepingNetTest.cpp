#include <gtest/gtest.h>

#include "game/GameHarness.h"
#include "game/match/GKBox.h"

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

}  // namespace
}  // namespace soccer::gametest
