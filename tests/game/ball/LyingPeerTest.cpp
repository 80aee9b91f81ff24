#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/match/GKBox.h"
#include "net/NetHarness.h"
#include "net/protocol/ByteWriter.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

constexpr uint8_t kToStateAuthority = 1;  // the target bits of an RPC sent to the state authority

// Two real game peers in a room (peer 0 the master client) and a third peer
// that speaks the protocol by hand and claims what it has no right to.
class LyingPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "liars"));
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
    const NetworkRunner& r = *net.runner(0);
    JoinRequestMsg join = nettest::RawClient::Join(JoinMode::Room, "liars");
    join.region = r.SessionInfo().Region();
    join.appVersion = net.world(0).Service<NetworkConfig>().appSettings.appVersion;
    join.scene = net.world(0).ActiveScene();
    liar = std::make_unique<nettest::RawClient>(net.network());
    ASSERT_TRUE(net.StepUntil([&] {
      Drain();
      return liar->connected;
    }));
    liar->Send(join);
    ASSERT_TRUE(net.StepUntil([&] {
      Drain();
      return me != 0;
    }));
    ASSERT_TRUE(net.StepUntil([&] { return net.runner(0)->ActivePlayers().size() == 3; }));
    for (size_t i = 0; i < 2; ++i) BallTestAccess::IFramesPossess(net.ball(i)) = -10.0f;  // no grace hides a claim
  }

  void Drain() {
    for (Message& m : liar->Receive()) {
      if (auto* a = std::get_if<JoinAcceptedMsg>(&m)) me = a->localPlayer;
      if (auto* c = std::get_if<AuthorityChangedMsg>(&m); c && c->object == BallId()) ballAuthority = c->stateAuthority;
    }
  }

  uint32_t BallId() { return net.ball(0).Object()->Id(); }

  // An RPC of `behaviour` (on peer 0) with hand-written arguments.
  void Call(const NetworkBehaviour& behaviour, uint8_t rpc, uint8_t flags, const std::vector<uint8_t>& args) {
    RpcMsg m;
    m.object = behaviour.Object()->Id();
    m.behaviour = static_cast<uint8_t>(behaviour.BehaviourIndex());
    m.rpc = rpc;
    m.flags = flags;
    m.args = args;
    liar->Send(m);
  }
  // Rpc_ChangePossesorToAll naming object `id`, ignoring every grace.
  void ClaimPossessor(uint32_t id, uint8_t flags) {
    std::vector<uint8_t> args;
    ByteWriter w(args);
    w.U32(id);
    w.Bool(true);
    Call(net.ball(0), 0, flags, args);
  }
  bool BallIsFree() {
    for (size_t i = 0; i < 2; ++i)
      if (net.ball(i).CurPossessorNO.Get() != nullptr) return false;
    return !net.ball(0).rb->IsKinematic();  // peer 0 holds the ball and moves it
  }

  GameHarness net;
  std::unique_ptr<nettest::RawClient> liar;
  int32_t me = 0;
  int32_t ballAuthority = 0;
};

TEST_F(LyingPeer, APossessorNamedWithoutTheBallsAuthorityIsDroppedAndCounted) {
  ASSERT_TRUE(net.ball(0).HasStateAuthority());
  const uint32_t matchController = net.gm(0).Object()->Id();
  const uint64_t refusedBefore = net.server().Stats().refused;
  // Marked as the authority's own call: the server checks it and drops it.
  ClaimPossessor(matchController, rpcflags::kSourceStateAuthority);
  // Unmarked: relayed, and each peer checks it against its own table.
  ClaimPossessor(matchController, 0);
  ASSERT_TRUE(
      net.StepUntil([&] { return net.runner(0)->RefusedRpcs() >= 1 && net.runner(1)->RefusedRpcs() >= 1; }, 120));
  net.StepSeconds(0.5);
  EXPECT_EQ(net.server().Stats().refused, refusedBefore + 1);
  EXPECT_EQ(net.runner(0)->RefusedRpcs(), 1u);
  EXPECT_EQ(net.runner(1)->RefusedRpcs(), 1u);
  EXPECT_TRUE(BallIsFree());
}

TEST_F(LyingPeer, TheBallsAuthorityNamingAnythingButAFootballerIsDroppedAndCounted) {
  // The liar takes the ball's authority as any peer may and, before anyone
  // can take it back, names the match controller and a goal box.
  liar->Send(RequestAuthorityMsg{BallId()});
  for (uint32_t id : {net.gm(0).Object()->Id(), net.gm(0).GKBlueScript->Object()->Id()})
    ClaimPossessor(id, rpcflags::kSourceStateAuthority);
  ASSERT_TRUE(net.StepUntil([&] { return net.ball(0).refusedClaims == 2 && net.ball(1).refusedClaims == 2; }, 120));
  Drain();
  EXPECT_EQ(ballAuthority, me) << "the claims came from the ball's authority";
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(net.ball(i).CurPossessorNO.Get(), nullptr) << "peer " << i;
  EXPECT_EQ(net.runner(0)->RefusedRpcs(), 0u);
  // Nothing is frozen: a real peer takes the ball as ever.
  {
    World::Scope scope(net.world(1));
    Ball& ball = net.ball(1);
    Player& mine = net.local(1);
    ball.auth->RequestAuthority(true, [&ball, &mine] { ball.Rpc_ChangePossesorToAll(mine.Object(), true); });
  }
  EXPECT_TRUE(net.StepUntil([&] {
    return net.ball(0).curPossesor() == net.FootballerOf(1, 0) && net.ball(1).curPossesor() == &net.local(1);
  }, 120));
  EXPECT_EQ(net.ball(0).refusedClaims, 2);
}

TEST_F(LyingPeer, GoalsTeamsAndTeleportsFromAPeerWithoutTheRightAreDroppedAndCounted) {
  net.gm(0).GameStarted = true;
  net.StepSeconds(0.2);
  GameManager& gm = net.gm(0);
  Player& target = net.local(1);
  const Vector3 before = target.transform().Position();
  // A goal in Red's box, which peer 0 judges, credited to nobody.
  std::vector<uint8_t> blue;
  ByteWriter goal(blue);
  goal.Bool(true);
  goal.U32(0);
  goal.U32(0);
  Call(gm, 2, kToStateAuthority, blue);
  // Peer 1's footballer: put on Red, sent to the end-of-match spot, teleported.
  std::vector<uint8_t> team;
  ByteWriter(team).I32(static_cast<int32_t>(Team::Red));
  std::vector<uint8_t> far;
  ByteWriter w(far);
  for (float f : {30.0f, 0.0f, 20.0f}) w.F32(f);
  std::vector<uint8_t> farLook = far;
  ByteWriter w2(farLook);
  for (float f : {0.0f, 0.0f, 0.0f}) w2.F32(f);
  const NetworkBehaviour& footballer = *net.FootballerOf(1, 0);
  Call(footballer, 0, kToStateAuthority, team);
  Call(footballer, 3, kToStateAuthority, farLook);
  Call(footballer, 5, kToStateAuthority, far);
  ASSERT_TRUE(net.StepUntil([&] { return gm.refusedClaims == 1 && net.gm(1).refusedClaims == 3; }, 120));
  net.StepSeconds(0.5);
  EXPECT_EQ(gm.ScoreBlue.Get(), 0);
  EXPECT_FALSE(gm.GoalScored.Get());
  EXPECT_TRUE(net.Events(0, "goal").empty());
  EXPECT_NE(target.TeamID.Get(), Team::Red);
  EXPECT_FALSE(target.IsGameEndCam);
  EXPECT_LT(Vector3::Distance(target.transform().Position(), before), 1.0f);
  // The match authority's own teleport still gets through.
  {
    World::Scope scope(net.world(0));
    net.FootballerOf(1, 0)->RPC_Teleport({5, 0.5f, 5}, {0, 0, 0});
  }
  EXPECT_TRUE(
      net.StepUntil([&] { return Vector3::Distance(target.transform().Position(), {5, 0.5f, 5}) < 1.0f; }, 120));
  EXPECT_EQ(net.gm(1).refusedClaims, 3);
}

}  // namespace
}  // namespace soccer::gametest
