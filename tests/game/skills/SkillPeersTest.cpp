/*
 * Runs two joined peers side by side and checks that a skill started by one footballer takes
 * effect on the other peer: a one-two comes back, a perfect pass is received, and a skill start
 * holds only the other side off the ball. The cases place both footballers, set up the ball or an
 * animation, wait for that to take hold, and then watch each peer's own world and trace. The start
 * time from peer 0 is also used to search peer 1's trace, so the two clocks have to stay together.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkillFixture.h"
#include "engine/anim/Animator.h"
#include "game/BallTestAccess.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

// Two peers in one room, both footballers in Blue: A is peer 0's, B peer 1's.
class SkillPeers : public ::testing::Test {
 public:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "skills"));
    }
    // Each footballer must exist on the other peer before the teams are set, and the later wait
    // lasts until those copies have turned Blue as well.
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
    A().TeamID = Team::Blue;
    B().TeamID = Team::Blue;
    ASSERT_TRUE(net.StepUntil(
        [&] { return net.FootballerOf(0, 1)->TeamID == Team::Blue && net.FootballerOf(1, 0)->TeamID == Team::Blue; }));
  }
  Player& A() { return net.local(0); }
  Player& B() { return net.local(1); }
  // A footballer and its copy on the other peer are different objects, so comparing pointers only
  // makes sense with the one from the same world.
  Player& AOnB() { return *net.FootballerOf(0, 1); }
  Player& BOnA() { return *net.FootballerOf(1, 0); }

  // A at the centre spot facing +z with its camera behind it, B at `offset` from it.
  void Place(const Vector3& offset) {
    A().moveController->Teleport({0, 0, 0});
    A().moveController->SetLookRotation(0.0f, 0.0f);
    A().playerInput->SetLookAt({0, 1.6f, 10});
    B().moveController->Teleport(offset);
    net.StepSeconds(1.0);
  }
  void Give(size_t peer, Player& to) {
    World::Scope scope(net.world(peer));
    Ball& ball = net.ball(peer);
    // The possession change sits in the callback of the authority request, so Give may return
    // before the ball has changed hands; callers follow it with Holds.
    ball.auth->RequestAuthority(true, [&ball, &to] { ball.Rpc_ChangePossesorToAll(to.Object(), true); });
  }
  bool Holds(size_t peer, Player& who, int frames = 120) {
    return net.StepUntil([&] { return net.ball(peer).curPossesor() == &who; }, frames);
  }
  void Equip(Player& p, SkillFlags flag) {
    for (const LoadoutData::Skill& s : LoadoutData::Load(net.world(0)).skills)
      if (s.data.skill == flag) p.skill->currentSkill = s.data;
    p.skill->cooldownTimer = -1.0f;
    p.skill->skillCooldownAction = -1.0f;
    p.timers.ActionTimer = -1.0f;
  }
  // Starts A's first skill; the time of its start on peer 0.
  double Start() {
    const size_t mark = net.trace(0).size();
    {
      World::Scope scope(net.world(0));
      A().skill->UseSkill(0);
    }
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(SkillOutcomes(net.trace(0), mark), std::vector<std::string>{"start"});
    return TimeOf(net.Events(0, "skill").back());
  }
  // The first shot of `peer` after `since`, by the footballer with object id `obj`; -1 when none.
  double ShotAfter(size_t peer, double since, uint32_t obj) {
    // The tiny slack admits a shot stamped at the very time of `since`, and the comma closes the
    // id, so that 1 does not match 12.
    for (const std::string& line : net.Events(peer, "shot"))
      if (TimeOf(line) > since - 1e-6 && line.find("\"obj\":" + std::to_string(obj) + ",") != std::string::npos)
        return TimeOf(line);
    return -1.0;
  }

  GameHarness net;
};

// The passer plays it where it stands: neither its body nor its view turns to
// the receiver, also when the receiver is behind it.
TEST_F(SkillPeers, AOneTwoGoesOffOnTimeWithoutATurnAndComesStraightBack) {
  struct Case {
    const char* where;
    Vector3 offset;
    float delay;
    const char* state;
  };
  // The sign of x goes with the clip, +4 to the right and -4 to the left, and the receiver behind
  // doubles the delay from 0.1 to 0.2 s.
  const Case cases[] = {
      {"ahead on the right", {4, 0, 10}, 0.1f, "OneTwo_Right"},
      {"ahead on the left", {-4, 0, 10}, 0.1f, "OneTwo_Left"},
      {"behind", {1, 0, -10}, 0.2f, "OneTwo_Right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Place(c.offset);
    Give(0, A());
    ASSERT_TRUE(Holds(0, A()));
    net.Step(5);
    Equip(A(), SkillFlags::OneTwoPass);
    const float lookBefore = A().timers.SetDirLookTimer;
    const Vector3 facing = A().transform().Forward();
    const double t0 = Start();
    EXPECT_FALSE(A().IsUsingSkill);  // the footballer stays in play
    EXPECT_EQ(A().timers.SetDirLookTimer, lookBefore);
    EXPECT_EQ(std::string(A().anim->GetNextStateInfo(0).name), c.state);
    ASSERT_TRUE(net.StepUntil([&] { return ShotAfter(0, t0, A().Object()->Id()) >= 0; }, 60));
    const double pass = ShotAfter(0, t0, A().Object()->Id()) - t0;
    EXPECT_GE(pass, c.delay);
    // The pass falls on a frame, so it may come up to 2.5 frames after its delay, but not before
    // it.
    EXPECT_LE(pass, c.delay + 2.5 * GameHarness::kFrame);
    // A dot product above 0.999 leaves room for a turn of less than 3 degrees.
    EXPECT_GT(Vector3::Dot(A().transform().Forward(), facing), 0.999f) << "the passer turned";

    // B picks it up on its peer and plays it back at once; A takes the return.
    ASSERT_TRUE(Holds(1, B(), 180));
    ASSERT_TRUE(net.StepUntil([&] { return ShotAfter(1, t0, B().Object()->Id()) >= 0; }, 60));
    EXPECT_LE(ShotAfter(1, t0, B().Object()->Id()) - TimeOf(net.Events(1, "possession").back()), 0.3);
    EXPECT_EQ(B().OneTwoInititor, nullptr);
    EXPECT_TRUE(Holds(0, A(), 180));
    net.StepSeconds(2.5);
  }
}

TEST_F(SkillPeers, AReceiverReturnsOnlyWhileItsOneTwoTimerRuns) {
  Place({4, 0, 10});
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "after the timer ran out" : "while the timer runs");
    {
      World::Scope scope(net.world(0));
      // Playing the animation is enough to set B's timer on the other peer. No ball is sent, so
      // the test can choose when B gets one.
      A().PlayAnimation("OneTwo_Right", 0.03f);  // the pass that never arrives
    }
    ASSERT_TRUE(net.StepUntil([&] { return B().timers.OneTwoTimer > 1.5f; }, 60));
    if (late) {
      ASSERT_TRUE(net.StepUntil([&] { return B().timers.OneTwoTimer < 0.0f; }, 180));
    }
    // Taken from peer 1's clock before the ball is given, because the shot is looked up in that
    // peer's trace.
    const double since = net.world(1).time().time;
    Give(1, B());
    ASSERT_TRUE(Holds(1, B()));
    net.StepSeconds(0.5);
    EXPECT_EQ(ShotAfter(1, since, B().Object()->Id()) >= 0, !late);
    // The two checks mirror each other: in time, the ball has left B; too late, B still holds it
    // half a second on.
    EXPECT_EQ(net.ball(1).curPossesor() == &B(), late);
    B().OneTwoInititor = nullptr;
    net.StepSeconds(2.5);
  }
}

TEST_F(SkillPeers, APerfectPassDropsOntoTheTeammateAimedAt) {
  Place({2, 0, 15});
  Give(0, A());
  ASSERT_TRUE(Holds(0, A()));
  net.Step(5);
  Equip(A(), SkillFlags::PerfectPass);
  const double t0 = Start();
  // The target is the copy of B in A's world, not B itself. It stands 2 to the side and 15 ahead,
  // about 8 degrees off A's facing, so the aim need not be exact.
  EXPECT_EQ(A().skill->targetPlayer, &BOnA());
  ASSERT_TRUE(net.StepUntil([&] { return ShotAfter(0, t0, A().Object()->Id()) >= 0; }, 60));
  EXPECT_TRUE(Holds(1, B(), 180));
}

TEST_F(SkillPeers, AStartedSkillKeepsOnlyTheOtherPeersOffTheBall) {
  Place({10, 0, 10});
  {
    World::Scope scope(net.world(0));
    Ball& ball = net.ball(0);
    // The ball is freed and put some 22 m from A, so that neither footballer is near it when the
    // skill starts.
    ball.auth->RequestAuthority(true, [&ball] {
      ball.Rpc_ChangePossesorToAll(nullptr, true);
      ball.rb->SetPosition({-20, 0.2f, -10});
    });
  }
  net.StepSeconds(1.0);
  // With all four timers at -5, a later value above 1.5 has to come from after this point and not
  // from the joining or the freed ball.
  for (size_t i : {0u, 1u})
    BallTestAccess::IFramesPossess(net.ball(i)) = BallTestAccess::IFramesShoot(net.ball(i)) = -5.0f;
  Equip(A(), SkillFlags::SpeedBurst);
  Start();
  ASSERT_TRUE(net.StepUntil([&] { return net.ball(1).IFramesShoot() > 1.5f; }, 60));
  EXPECT_GT(net.ball(1).IFramesPossess(), 1.5f);
  // Checked only after peer 1's timers have risen, when the start has demonstrably gone out and
  // peer 0 would have blocked itself too.
  EXPECT_LT(net.ball(0).IFramesPossess(), 0.0f);
  EXPECT_LT(net.ball(0).IFramesShoot(), 0.0f);
}

}  // namespace
}  // namespace soccer::gametest
