#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/ParticleSystem.h"
#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/ball/BallGFX.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// The single-player peer holds the ball's authority: shots apply at once.
class Flight : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddPeer(ArenaScenes::kSinglePlayerArena);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    net.StepSeconds(5.0);  // in Blue, past the kick-off
  }
  Ball& ball() { return net.ball(0); }
  Player& me() { return net.local(0); }
  void Shoot(const Vector3& from, const Vector3& force, const Vector3& curve = {}, int type = 0, Player* bot = nullptr) {
    World::Scope scope(net.world(0));
    ball().ShootBall(from, force, curve, type, bot, false);
  }

  GameHarness net;
};

TEST_F(Flight, TheScriptedForceEndsAfterTheTickPastTheLastKeyLessATenth) {
  ball().animCurves[1] = StrengthCurve({{0.0f, 0.05f}, {0.5f, 0.05f}});  // T = 0.5: force through t ≤ 0.4
  Shoot({0, 1.5f, -10}, {12, 3, 0}, {0, 0, 1}, 1);
  std::vector<float> sideSpeed;  // z velocity after each frame
  int lastForceFrame = -1;
  for (int f = 0; f < 60; ++f) {
    const bool scripted = ball().curveTypeTemp != 0;
    net.Step();
    sideSpeed.push_back(ball().rb->Velocity().z);
    if (scripted && ball().curveTypeTemp == 0) lastForceFrame = f;
  }
  ASSERT_GE(lastForceFrame, 0);
  // The tick that ended it was the first one past 0.4 s, and it still pushed.
  const float ended = (lastForceFrame + 1) * GameHarness::kFrame;
  EXPECT_GT(ended, 0.4f - 1e-4f);
  EXPECT_LT(ended, 0.4f + 2 * GameHarness::kFrame);
  // That last force reaches the body in the next physics step, and nothing after it.
  ASSERT_LT(static_cast<size_t>(lastForceFrame + 3), sideSpeed.size());
  EXPECT_GT(sideSpeed[lastForceFrame + 1] - sideSpeed[lastForceFrame], 0.01f);
  EXPECT_LE(sideSpeed[lastForceFrame + 3] - sideSpeed[lastForceFrame + 2], 1e-4f);
  EXPECT_GT(sideSpeed[lastForceFrame + 1], 0.3f);  // it curled
  EXPECT_EQ(ball().TargetPos, nullptr);
}

TEST_F(Flight, AShotFreesTheBallAndRecordsItsShooter) {
  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  net.Step();
  ASSERT_EQ(net.Events(0, "possession").size(), 1u);
  BallTestAccess::IFramesShoot(ball()) = 3.0f;
  Shoot(me().kickPos->transform().Position(), {-20, 2, 0});
  EXPECT_EQ(ball().curPossesor(), nullptr);
  EXPECT_FALSE(ball().rb->IsKinematic());
  EXPECT_EQ(ball().rb->Velocity(), Vector3(-20, 2, 0));
  EXPECT_EQ(ball().IFramesShoot(), 0.0f);
  EXPECT_EQ(ball().IframesVolley(), 1.0f);
  EXPECT_EQ(ball().LastTouchedBlue, &me());
  EXPECT_EQ(ball().LastTouchedRed, nullptr);
  net.Step(2);
  ASSERT_EQ(net.Events(0, "possession").size(), 2u);
  EXPECT_NE(net.Events(0, "possession").back().find("\"obj\":null"), std::string::npos);
}

TEST_F(Flight, KicksHarderThanFortyUseTheSecondEffect) {
  Shoot({0, 0.5f, 0}, {40, 0, 0});
  EXPECT_TRUE(ball().kickParticles[0]->IsPlaying());
  EXPECT_FALSE(ball().kickParticles[1]->IsPlaying());
  ball().kickParticles[0]->Stop(true);
  Shoot({0, 0.5f, 0}, {40.01f, 0, 0});
  EXPECT_FALSE(ball().kickParticles[0]->IsPlaying());
  EXPECT_TRUE(ball().kickParticles[1]->IsPlaying());
}

TEST_F(Flight, AKeepersKickChangesNoBookkeepingOrEffects) {
  GameManager& gm = net.gm(0);
  {
    World::Scope scope(net.world(0));
    gm.Rpc_RequestGK(Team::Blue, me().Object());
  }
  ASSERT_EQ(gm.curGKBLUE(), &me());
  BallTestAccess::IFramesShoot(ball()) = 3.0f;
  BallTestAccess::IframesVolley(ball()) = -2.0f;
  Shoot({40, 0.5f, 0}, {-30, 5, 0});
  EXPECT_EQ(ball().IFramesShoot(), 3.0f);
  EXPECT_EQ(ball().IframesVolley(), -2.0f);
  EXPECT_EQ(ball().LastTouchedBlue, nullptr);
  EXPECT_FALSE(ball().kickParticles[0]->IsPlaying());
  EXPECT_EQ(ball().rb->Velocity(), Vector3(-30, 5, 0));  // the kick itself happens
}

TEST_F(Flight, ABotsShotGoesOnTopOfThePeersOwnFootballer) {
  Player& bot = net.local(0);  // the same object stands in for a bot of this peer
  Shoot({0, 0.5f, 0}, {10, 0, 0});
  ASSERT_EQ(ball().LastTouchedBlue, &me());
  bot.isBot = true;
  Shoot({0, 0.5f, 0}, {10, 0, 0}, {}, 0, &bot);
  bot.isBot = false;
  EXPECT_EQ(ball().LastTouchedBlue, &bot);
  EXPECT_EQ(ball().SecondLastTouchedBlue, &me());
  EXPECT_EQ(ball().LastTouchedRed, nullptr);
}

TEST_F(Flight, ImpossibleShotsFromTheWireAreDropped) {
  const Vector3 before = ball().transform().Position();
  Shoot({0, 0.5f, 0}, {std::nanf(""), 0, 0});
  Shoot({0, 0.5f, 0}, {500, 0, 0});
  Shoot({90, 0.5f, 0}, {10, 0, 0});
  EXPECT_EQ(ball().transform().Position(), before);
  Shoot({0, 0.5f, 0}, {10, 0, 0}, {}, 99);  // an unknown curve type is a plain kick
  EXPECT_EQ(ball().curveTypeTemp, 0);
  EXPECT_EQ(ball().rb->Velocity(), Vector3(10, 0, 0));
}

TEST_F(Flight, SpeedRingsStartJustAboveThirtyAndFollowEveryFiveMetres) {
  ParticleSystem& rings = *ball().speedRings;
  World::Scope scope(net.world(0));
  ball().transform().SetPosition({0, 1, 0});
  ball().vel = {30, 0, 0};
  ball().SpeedRingsUpdate();
  EXPECT_EQ(rings.ParticleCount(), 0u);
  ball().vel = {30.01f, 0, 0};
  ball().SpeedRingsUpdate();
  EXPECT_EQ(rings.ParticleCount(), 1u);  // at once
  ball().transform().SetPosition({4.9f, 1, 0});
  ball().SpeedRingsUpdate();
  EXPECT_EQ(rings.ParticleCount(), 1u);
  ball().transform().SetPosition({5.1f, 1, 0});
  ball().SpeedRingsUpdate();
  EXPECT_EQ(rings.ParticleCount(), 2u);
  // A slower ball ends the run; the next fast one rings at once again.
  ball().vel = {10, 0, 0};
  ball().SpeedRingsUpdate();
  ball().vel = {31, 0, 0};
  ball().transform().SetPosition({5.2f, 1, 0});
  ball().SpeedRingsUpdate();
  EXPECT_EQ(rings.ParticleCount(), 3u);
}

TEST_F(Flight, DragIsHeavierOnTheGround) {
  Shoot({0, 0.19f, 0}, {1, 0, 0});
  net.Step(2);
  EXPECT_EQ(ball().rb->drag, 1.5f);
  Shoot({0, 6, 0}, {1, 0, 0});
  net.Step(2);
  EXPECT_EQ(ball().rb->drag, 1.0f);
}

TEST_F(Flight, TheVelocityEstimateFollowsTheBallAndTheVisualRollsWithIt) {
  Shoot({-10, 0.19f, 5}, {8, 0, 0});
  net.StepSeconds(0.5);
  EXPECT_NEAR(ball().vel.x, ball().rb->Velocity().x, 1.0f);
  GameObject& visual = ball().transform().Find("BallGFX")->gameObject();
  EXPECT_GT(Quaternion::Angle(visual.transform().LocalRotation(), Quaternion::Identity()), 1.0f);
  // Below 0.1 it stays still.
  World::Scope scope(net.world(0));
  ball().rb->SetVelocity(Vector3::Zero());
  ball().rb->SetKinematic(true);
  net.StepSeconds(1.0);
  ASSERT_LT(ball().vel.Magnitude(), 0.1f);
  const Quaternion still = visual.transform().LocalRotation();
  net.Step(5);
  EXPECT_EQ(visual.transform().LocalRotation(), still);
}

// A ball on the ground behind an end wall, outside the goal, is where no
// footballer can follow it: it is put back in play, as a ball beyond the
// field box is. In the net, or up on the end wall above the goal, it is not.
TEST_F(Flight, ABallLyingBehindTheEndWallsIsPutBackInPlay) {
  const struct Case {
    Vector3 at;
    bool putBack;
  } cases[] = {
      {{50.39f, 0.18f, -6.62f}, true},  // beside the net, under the cap (a stalled match's ball)
      {{-47.5f, 0.2f, 12.0f}, true},    // the other end, the other side
      {{49.5f, 0.2f, 0.0f}, true},      // behind the wall at the back of the net
      {{47.0f, 0.2f, 1.0f}, false},     // in the net: the goal's, not a lost ball
      {{44.0f, 0.2f, -8.0f}, false},    // on the pitch by the end line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.y << ", " << c.at.z);
    Shoot(c.at, Vector3::Zero());
    net.StepSeconds(1.5);  // the check runs each second
    const Vector3 p = ball().transform().Position();
    if (c.putBack)
      EXPECT_LT(std::fabs(p.x), 1.0f) << "left at " << p.x << ", " << p.z;
    else
      EXPECT_GT(std::fabs(p.x), 40.0f) << "moved to " << p.x << ", " << p.z;
  }
}

}  // namespace
}  // namespace soccer::gametest
