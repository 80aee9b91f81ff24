#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/bots/AIBot.h"
#include "game/skills/SkillPlayer.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// Three peers in one room; peer 0 is the master client. The match is marked
// started on the match authority so that the presentation that reads the
// ball's last holder (music, possession, tackles) runs on every peer.
class PeersLeave : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < 3; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "leave"));
    }
    ASSERT_TRUE(net.StepUntil([&] {
      for (size_t owner = 0; owner < 3; ++owner)
        for (size_t i = 0; i < 3; ++i)
          if (!net.FootballerOf(owner, i)) return false;
      return true;
    }));
    net.gm(0).GameStarted = true;
    ASSERT_TRUE(net.StepUntil([&] { return net.gm(1).GameStarted && net.gm(2).GameStarted; }));
    for (size_t i = 0; i < 3; ++i) {
      World::Scope scope(net.world(i));
      net.local(i).RPC_SetTeam(i == 1 ? Team::Red : Team::Blue);
    }
    net.StepSeconds(0.5);
  }

  // Peer `owner` takes the ball through the authority request, as a footballer does.
  void Take(size_t owner) {
    World::Scope scope(net.world(owner));
    Ball& ball = net.ball(owner);
    Player& me = net.local(owner);
    for (size_t i = 0; i < 3; ++i) BallTestAccess::IFramesPossess(net.ball(i)) = -1.0f;
    ball.auth->RequestAuthority(true, [&ball, &me] { ball.Rpc_ChangePossesorToAll(me.Object(), true); });
  }

  GameHarness net;
};

TEST_F(PeersLeave, TheLastHolderLeavesAndTheOthersPlayOnWithNoReferenceLeftToIt) {
  Take(1);
  ASSERT_TRUE(net.StepUntil([&] {
    for (size_t i = 0; i < 3; ++i)
      if (net.ball(i).curPossesor() != net.FootballerOf(1, i) ||
          net.ball(i).lastPossesedByClientSide() != net.FootballerOf(1, i))
        return false;
    return true;
  }));
  // Every other kind of reference to the leaver that a peer can hold.
  for (size_t i : {0u, 2u}) {
    Player* leaver = net.FootballerOf(1, i);
    Ball& ball = net.ball(i);
    ball.LastTouchedRed = ball.SecondLastTouchedRed = ball.TargetPos = leaver;
    net.local(i).OneTwoInititor = net.local(i).BotTargetPass = leaver;
    net.local(i).skill->targetPlayer = leaver;
  }
  World& w0 = net.world(0);
  GameObject& pilot = w0.CreateObject("Autopilot");
  AIBot& bot = pilot.AddComponent<AIBot>();
  bot.player = net.FootballerOf(1, 0);

  const uint32_t leaverId = net.FootballerOf(1, 0)->Object()->Id();
  {
    World::Scope scope(net.world(1));
    net.menu(1).DisconnectClicked();
  }
  // Frame by frame: the frame that receives the despawn runs its updates with
  // the references already cleared (an unchecked read would throw here).
  bool gone = false;
  for (int f = 0; f < 300 && !gone; ++f) {
    ASSERT_NO_THROW(net.Step());
    gone = !net.runner(0)->FindObject(leaverId) && !net.runner(2)->FindObject(leaverId);
  }
  ASSERT_TRUE(gone);
  for (size_t i : {0u, 2u}) {
    SCOPED_TRACE("peer " + std::to_string(i));
    const Ball& ball = net.ball(i);
    EXPECT_EQ(ball.curPossesor(), nullptr);
    for (const Player* p : {ball.lastPossesedByClientSide(), ball.LastTouchedRed, ball.SecondLastTouchedRed,
                            ball.TargetPos, net.local(i).OneTwoInititor, net.local(i).BotTargetPass,
                            net.local(i).skill->targetPlayer})
      EXPECT_EQ(p, nullptr);
  }
  EXPECT_EQ(bot.player, nullptr);
  // The ball is not left pinned to where the leaver stood: whoever holds it
  // now frees it, and the others keep playing with it.
  ASSERT_NO_THROW(net.StepSeconds(2.0));
  ASSERT_TRUE(net.ball(0).HasStateAuthority()) << "the master client took the leaver's ball over";
  EXPECT_FALSE(net.ball(0).rb->IsKinematic());
  Take(2);
  EXPECT_TRUE(net.StepUntil([&] {
    return net.ball(0).curPossesor() == net.FootballerOf(2, 0) && net.ball(2).curPossesor() == &net.local(2);
  }));
}

TEST_F(PeersLeave, TheBallsAuthorityFreesTheBallAtOnceWhenItsHolderGoes) {
  // Peer 2 hands the ball to peer 1's footballer and keeps the authority.
  {
    World::Scope scope(net.world(2));
    Ball& ball = net.ball(2);
    Player* other = net.FootballerOf(1, 2);
    for (size_t i = 0; i < 3; ++i) BallTestAccess::IFramesPossess(net.ball(i)) = -1.0f;
    ball.auth->RequestAuthority(true, [&ball, other] { ball.Rpc_ChangePossesorToAll(other->Object(), true); });
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.ball(0).curPossesor() == net.FootballerOf(1, 0); }));
  ASSERT_TRUE(net.ball(2).HasStateAuthority());
  ASSERT_TRUE(net.ball(2).rb->IsKinematic());
  const uint32_t leaverId = net.FootballerOf(1, 2)->Object()->Id();
  {
    World::Scope scope(net.world(1));
    net.menu(1).DisconnectClicked();
  }
  ASSERT_TRUE(net.StepUntil([&] { return !net.runner(2)->FindObject(leaverId); }));
  EXPECT_EQ(net.ball(2).CurPossessorNO.Get(), nullptr);
  EXPECT_FALSE(net.ball(2).rb->IsKinematic());
}

TEST_F(PeersLeave, AFootballerLeavesDuringTheEndOfMatchSceneAndTheOthersEndTheirMatchAsEver) {
  // The leaver held the ball last; then Blue's fifth goal, reported in Red's box by the match authority.
  Take(1);
  ASSERT_TRUE(net.StepUntil([&] {
    for (size_t i = 0; i < 3; ++i)
      if (net.ball(i).lastPossesedByClientSide() != net.FootballerOf(1, i)) return false;
    return true;
  }));
  for (size_t i = 0; i < 3; ++i) net.ball(i).LastTouchedBlue = net.FootballerOf(0, i);
  net.gm(0).ScoreBlue = 4;
  net.StepSeconds(0.2);
  {
    World::Scope scope(net.world(0));
    net.gm(0).RPC_GoalScoredAuthority(true);
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(2).GameEnded.Get(); }, 600));
  // Peer 1 goes while everybody stands at the scoreboard with the MVP texts up.
  net.StepSeconds(2.0);
  {
    World::Scope scope(net.world(1));
    net.menu(1).DisconnectClicked();
  }
  // The others leave by themselves ten seconds after the end, as ever.
  bool allLeft = false;
  for (int f = 0; f < 900 && !allLeft; ++f) {
    ASSERT_NO_THROW(net.Step());
    allLeft = net.Events(0, "left").size() == 1 && net.Events(2, "left").size() == 1;
  }
  ASSERT_TRUE(allLeft);
  for (size_t i : {0u, 2u}) {
    SCOPED_TRACE("peer " + std::to_string(i));
    const auto ends = net.Events(i, "end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NE(ends[0].find("\"scoreBlue\":5"), std::string::npos) << ends[0];
    EXPECT_NE(net.Events(i, "left")[0].find("\"reason\":\"Ok\""), std::string::npos);
    EXPECT_EQ(net.Events(i, "goal").size(), 1u);
  }
}

}  // namespace
}  // namespace soccer::gametest
