#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

TEST(Authority, HeldAuthorityRunsTheCallbackInsideTheCall) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(5.0);  // past the kick-off: no goal pause
  AuthorityHandler& auth = *net.ball(0).auth;
  World::Scope scope(net.world(0));
  bool ran = false;
  auth.RequestAuthority(false, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(auth.OnAuthorityGranted.empty());
  EXPECT_EQ(auth.timeRequested, 0.0f);
}

TEST(Authority, AfterAGoalOnlyTheResetBypassGetsTheBall) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(5.0);
  net.gm(0).GoalScored = true;
  AuthorityHandler& auth = *net.ball(0).auth;
  World::Scope scope(net.world(0));
  int ran = 0;
  auth.RequestAuthority(true, [&] { ++ran; });
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(auth.OnAuthorityGranted.empty());  // dropped, not kept
  auth.RequestAuthorityBypass([&] { ++ran; });
  EXPECT_EQ(ran, 1);
}

// Peer 0 is the master and holds the ball; peer 1 asks for it.
class TwoPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "ball"));
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
    ASSERT_TRUE(net.ball(0).HasStateAuthority());
  }
  AuthorityHandler& auth(size_t i) { return *net.ball(i).auth; }

  GameHarness net;
};

TEST_F(TwoPeers, WaitingCallbacksRunInOrderInTheFirstTickWithTheAuthority) {
  LinkConditions slow;
  slow.latency = 0.1;  // a grant takes a round trip through the server
  net.network().SetConditions(slow);
  std::vector<std::string> ran;
  {
    World::Scope scope(net.world(1));
    auth(1).RequestAuthority(false, [&] { ran.push_back("first"); });
  }
  net.Step(3);
  {
    World::Scope scope(net.world(1));
    auth(1).RequestAuthority(false, [&] { ran.push_back("second"); });
  }
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(auth(1).isAuthorityChanging);
  EXPECT_EQ(auth(1).timeRequested, net.runner(1)->SimulationTime());  // the second request restarted the wait
  ASSERT_TRUE(net.StepUntil([&] { return !ran.empty(); }, 60));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(net.ball(1).HasStateAuthority());
  EXPECT_EQ(auth(1).timeRequested, 0.0f);
  net.StepSeconds(0.5);
  EXPECT_FALSE(auth(1).isAuthorityChanging);  // cleared by the authority notice
  EXPECT_FALSE(net.ball(0).HasStateAuthority());
}

TEST_F(TwoPeers, AShotGraceHoldsTheRequestBackUntilItExpiresAfterASecond) {
  NetworkRunner& runner = *net.runner(1);
  // Line the request up on a whole tick so that its age can be read exactly.
  ASSERT_TRUE(net.StepUntil([&] { return runner.Tick() % 60 == 0; }, 70));
  BallTestAccess::IFramesShoot(net.ball(1)) = 5.0f;
  int ran = 0;
  {
    World::Scope scope(net.world(1));
    auth(1).RequestAuthority(false, [&] { ++ran; });
  }
  const float requested = auth(1).timeRequested;
  EXPECT_EQ(requested, runner.SimulationTime());
  EXPECT_FALSE(auth(1).isAuthorityChanging);  // not sent
  ASSERT_TRUE(net.StepUntil([&] { return runner.SimulationTime() - requested >= 1.0f; }, 120));
  EXPECT_EQ(runner.SimulationTime() - requested, 1.0f);
  EXPECT_EQ(auth(1).OnAuthorityGranted.size(), 1u);  // exactly a second old: still waiting
  net.Step();
  EXPECT_TRUE(auth(1).OnAuthorityGranted.empty());
  EXPECT_EQ(auth(1).timeRequested, 0.0f);
  net.StepSeconds(1.0);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(net.ball(0).HasStateAuthority());
  // A grace of exactly 0 lets the request go.
  BallTestAccess::IFramesShoot(net.ball(1)) = 0.0f;
  {
    World::Scope scope(net.world(1));
    auth(1).RequestAuthority(false, [&] { ++ran; });
  }
  EXPECT_TRUE(auth(1).isAuthorityChanging);
  ASSERT_TRUE(net.StepUntil([&] { return ran == 1; }, 60));
}

// A round trip of 2.9 s, past the one-second wait: the request is sent
// again while unanswered, and the take runs once the grant arrives.
TEST_F(TwoPeers, AGrantSlowerThanTheOneSecondWaitStillRunsTheTake) {
  LinkConditions slow;
  slow.latency = 1.45;
  net.network().SetConditions(slow);
  net.StepSeconds(1.5);  // the slow stream is flowing both ways
  int ran = 0;
  {
    World::Scope scope(net.world(1));
    auth(1).RequestAuthority(false, [&] { ++ran; });
  }
  ASSERT_TRUE(net.StepUntil([&] { return ran > 0; }, 4 * 60));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(net.ball(1).HasStateAuthority());
  EXPECT_GE(net.runner(1)->AuthorityRequestsRetried(), 2u);
  EXPECT_EQ(net.runner(1)->AuthorityRequestsGivenUp(), 0u);
  EXPECT_TRUE(net.runner(1)->IsRunning()) << "a slow link is not a lost one";
}

TEST_F(TwoPeers, PossessionIsAcceptedAtZeroGraceAndAnnouncedEverywhere) {
  Ball& ball0 = net.ball(0);
  Player& mine = net.local(0);
  World::Scope scope(net.world(0));
  BallTestAccess::IFramesPossess(ball0) = 0.01f;
  ball0.Rpc_ChangePossesorToAll(mine.Object(), false);
  EXPECT_EQ(ball0.curPossesor(), nullptr);  // this peer's grace still runs
  BallTestAccess::IFramesPossess(ball0) = 0.0f;
  BallTestAccess::IFramesPossess(net.ball(1)) = 0.0f;
  ball0.Rpc_ChangePossesorToAll(mine.Object(), false);
  EXPECT_EQ(ball0.curPossesor(), &mine);
  EXPECT_TRUE(ball0.rb->IsKinematic());
  EXPECT_LT(Vector3::Distance(ball0.transform().Position(), mine.ballRefPos->transform().Position()), 1e-4f);
  ASSERT_TRUE(net.StepUntil([&] { return net.ball(1).curPossesor() == net.FootballerOf(0, 1); }, 60));
  net.Step();
  for (size_t i : {0, 1}) {
    const auto events = net.Events(i, "possession");
    ASSERT_FALSE(events.empty()) << "peer " << i;
    EXPECT_NE(events.back().find("\"obj\":" + std::to_string(mine.Object()->Id())), std::string::npos);
  }
  // The ignore flag wins over a running grace.
  BallTestAccess::IFramesPossess(ball0) = 5.0f;
  ball0.Rpc_ChangePossesorToAll(nullptr, true);
  EXPECT_EQ(ball0.curPossesor(), nullptr);
}

TEST_F(TwoPeers, TheMasterTakesTheBallBackWhenItsHolderLeaves) {
  ASSERT_TRUE(net.StepUntil([&] { return !auth(1).isAuthorityChanging; }));
  bool got = false;
  {
    World::Scope scope(net.world(1));
    auth(1).RequestAuthority(false, [&] { got = true; });
  }
  ASSERT_TRUE(net.StepUntil([&] { return got; }, 60));
  ASSERT_TRUE(net.StepUntil([&] { return !net.ball(0).HasStateAuthority() &&
                                          net.ball(0).Object()->StateAuthority() == net.runner(1)->LocalPlayer(); },
                            60));
  {
    World::Scope scope(net.world(1));
    net.menu(1).DisconnectClicked();
  }
  // The master's once-a-second check claims the ball within about a second.
  EXPECT_TRUE(net.StepUntil([&] { return net.ball(0).HasStateAuthority(); }, 150));
  EXPECT_FALSE(net.ball(0).rb->IsKinematic());
}

TEST(Ball, AStrayBallIsPutBackOnlyPastTheFieldLimits) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  Ball& ball = net.ball(0);
  struct Case {
    Vector3 at;
    bool reset;
  };
  for (const Case c : {Case{{51, 5, 0}, false}, Case{{51.01f, 5, 0}, true}, Case{{-51.01f, 5, 0}, true},
                       Case{{0, 5, 30}, false}, Case{{0, 5, -30}, false}, Case{{0, 5, 30.01f}, true},
                       Case{{0, 5, -30.01f}, true}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.z);
    ball.transform().SetPosition(c.at);
    ball.rb->SetPosition(c.at);
    World::Scope scope(net.world(0));
    ball.MCCheck();
    EXPECT_EQ(ball.transform().Position() == Vector3(0, 1, 0), c.reset);
  }
  // More than ten seconds off the ground band puts it back as well.
  ball.transform().SetPosition({5, 0.2f, 5});
  ball.rb->SetPosition({5, 0.2f, 5});
  ball.inAirCheck = 10.01f;
  World::Scope scope(net.world(0));
  ball.MCCheck();
  EXPECT_EQ(ball.transform().Position(), Vector3(0, 1, 0));
  // A free ball is never left frozen.
  ball.rb->SetKinematic(true);
  ball.MCCheck();
  EXPECT_FALSE(ball.rb->IsKinematic());
}

}  // namespace
}  // namespace soccer::gametest
