/*
 * Calls the possession, dribble and pass methods of a footballer directly and checks the timers,
 * velocities, pending kick and score they leave behind. Each test first brings ball and footballer
 * into a known state, either a free ball placed by FreeBallAt or possession given through the
 * ball's RPC, and then makes the call under a world scope. Timers count as run out when negative,
 * so tests write -1 to open a gate. Where no step follows the call, cooldowns are compared with
 * the exact value it set; a step in between would already have counted them down.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/TemplateRegistry.h"
#include "SinglePlayerFootball.h"
#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/arena/FootballerTemplate.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

class Possession : public SinglePlayerFootball {
 protected:
  // A free ball at `offset` from the footballer moving at `speed`, every gate open.
  void FreeBallAt(const Vector3& offset, float speed) {
    World::Scope scope(net.world(0));
    const Vector3 at = me().transform().Position() + offset;
    // A kinematic body stays where it is put. The speed under test is carried by the ball's vel
    // field alone, so the ball can be fast and still be at the given offset.
    ball().rb->SetKinematic(true);
    ball().rb->SetPosition(at);
    ball().transform().SetPosition(at);
    ball().vel = Vector3(speed, 0, 0);
    ball().CurPossessorNO = nullptr;
    BallTestAccess::IFramesPossess(ball()) = -1.0f;
    // Any of these left running from an earlier case could close the gate or change the reach, and
    // the case would then fail for a reason other than its own.
    me().timers.KickCooldownTimer = me().timers.ActionTimer = me().timers.isTackleActionTimer = me().timers.GKActionTimer = -1.0f;
    me().leftClickHoldTimer = 0.0f;
    me().timers.skillSpeedBurstTimer = me().timers.OneTwoTimer = me().timers.PerfectPassTimer = -1.0f;
  }
  // Whether one possession tick asks for the ball.
  bool Reaches() {
    World::Scope scope(net.world(0));
    me().BallPossessNetworkUpdate();
    // FreeBallAt left this timer at -1, so exactly 0.2 can only come from the tick just run. It
    // shows that the ball was asked for, not that possession has already changed.
    return me().timers.KickCooldownTimer == 0.2f;
  }

};

TEST_F(Possession, ABallAtTheSpeedLimitIsRefusedAndControlRaisesIt) {
  const float limit = me().tuning.canPossessBallSpeed;
  struct Case {
    float speed;
    bool control, taken;
  };
  // The limit itself is already too fast; only a speed below it is taken. Control raises the limit
  // to somewhere above 1.4 and at most 1.5 times its value.
  for (const Case c : {Case{limit - 0.01f, false, true}, Case{limit, false, false}, Case{limit * 1.4f, true, true},
                       Case{limit * 1.5f, true, false}}) {
    me().abilities = c.control ? AbilityFlags::Control : AbilityFlags::None;
    FreeBallAt({0.3f, 0.3f, 0}, c.speed);
    EXPECT_EQ(Reaches(), c.taken) << c.speed << (c.control ? " with Control" : "");
  }
}

TEST_F(Possession, ATeammatesPassIsReachedFartherThanAnOpponentsBall) {
  Player& mate = SpawnFootballer(Team::Blue, {10, 0, 10});
  Player& opponent = SpawnFootballer(Team::Red, {-10, 0, 10});
  const float radius = Arena()->ballRadius;
  struct Case {
    Player* from;
    bool control;
    float reach;
  };
  // Control stretches either reach by 1.3: 2.0 becomes 2.6 for a teammate's pass and 1.0 becomes
  // 1.3 for an opponent's ball.
  for (const Case c : {Case{&mate, false, 2.0f}, Case{&mate, true, 2.6f}, Case{&opponent, false, 1.0f},
                       Case{&opponent, true, 1.3f}}) {
    me().abilities = c.control ? AbilityFlags::Control : AbilityFlags::None;
    for (const bool inside : {true, false}) {
      // Inside, the ball's centre is 0.05 short of the reach. Outside, its radius is added too, so
      // that even its near side lies beyond the reach.
      FreeBallAt({inside ? c.reach - 0.05f : c.reach + radius + 0.05f, 0.3f, 0}, 0.0f);
      BallTestAccess::lastPossesedByClientSide(ball()) = c.from;
      // Set for the opponent's ball as well, so the team of the last possessor is the only thing
      // that separates the two reaches.
      ball().IsPass = true;
      EXPECT_EQ(Reaches(), inside) << c.reach << (inside ? " inside" : " outside");
    }
  }
}

TEST_F(Possession, LosingTheBallCostsFiftyUnlessItWasKickedAway) {
  for (const bool kicked : {false, true}) {
    {
      World::Scope scope(net.world(0));
      ball().Rpc_ChangePossesorToAll(me().Object(), true);
      // This tick notes in hadBall that the footballer holds the ball. The loss is found later by
      // comparing that note with the cleared possessor.
      me().BallPossessNetworkUpdate();
    }
    ASSERT_TRUE(me().hadBall);
    const int before = me().score;
    me().shotBall = kicked;
    {
      World::Scope scope(net.world(0));
      ball().CurPossessorNO = nullptr;  // taken or knocked away
      me().BallPossessNetworkUpdate();
    }
    EXPECT_EQ(me().score, kicked ? before : before - 50);
    EXPECT_FALSE(me().hadBall);
    EXPECT_FALSE(me().shotBall);
    if (!kicked) {
      EXPECT_NE(net.Events(0, "notice").back().find("丢球 -50"), std::string::npos);
      EXPECT_FLOAT_EQ(me().timers.GKTeleportMovementDebuff, 0.5f);
    }
    // Lets the half-second slowdown from the loss run out before the next pass of the loop.
    net.StepSeconds(1.0);
  }
}

TEST_F(Possession, ARightCutDividesTheRunAndALeftCutKeepsIt) {
  for (const float side : {1.0f, -1.0f}) {
    {
      World::Scope scope(net.world(0));
      ball().Rpc_ChangePossesorToAll(me().Object(), true);
    }
    me().timers.dribbleCooldown = -1.0f;
    me().moveDirection = me().transform().Right() * side;
    me()._moveVelocity = Vector3(6, 0, 0);
    {
      World::Scope scope(net.world(0));
      me().Dribble({});
    }
    // The right cut leaves a third of the run, 6 to 2; the left cut leaves the 6 untouched.
    EXPECT_EQ(me()._moveVelocity, side > 0 ? Vector3(2, 0, 0) : Vector3(6, 0, 0));
    EXPECT_EQ(me().pendingKick.startPosTemp, nullptr);  // kicked from where the ball is
    EXPECT_FLOAT_EQ(me().pendingKick.delayTemp, 0.15f);
    EXPECT_FLOAT_EQ(me().timers.dribbleCooldown, 0.3f);
    net.StepSeconds(1.0);
  }
}

TEST_F(Possession, AStraightTouchWithoutMoveInputGoesAlongTheLook) {
  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  me().timers.dribbleCooldown = -1.0f;
  me().moveDirection = {};
  me().rightClickHoldTimer = 0.0f;
  me()._moveVelocity = Vector3(4, 0, 0);
  // Read before Dribble, so that the expected direction is the look the touch started from.
  const Vector3 look = me().moveController->Rotation() * Vector3(0, 0, 1);
  {
    World::Scope scope(net.world(0));
    me().Dribble({});
  }
  EXPECT_EQ(me()._moveVelocity, Vector3(3, 0, 0));
  // Unlike the side cuts, which leave the start null, a straight touch names the point the ball is
  // kicked from.
  EXPECT_EQ(me().pendingKick.startPosTemp, me().dribblePos);
  const Vector3 F = me().pendingKick.tempForce;
  // With no charge held the force is the minimum tap force times 1.3, along the look.
  EXPECT_NEAR(F.x, look.x * me().tuning.TapMinForce * 1.3f, 1e-3f);
  EXPECT_NEAR(F.z, look.z * me().tuning.TapMinForce * 1.3f, 1e-3f);
}

TEST_F(Possession, ADragTheOtherWaySoonAfterIsARouletteAndTheSecondDragPauses) {
  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  net.Step();
  me().shiftTimer = -1.0f;
  me().timers.dribbleCooldown = me().timers.dribbleTwiceCooldown = -1.0f;
  GameplayInput q, e;
  q.QHold = true;
  e.EHold = true;
  {
    World::Scope scope(net.world(0));
    me().Dribble(q);
  }
  EXPECT_TRUE(me().DragLeft);
  EXPECT_FLOAT_EQ(me().timers.dribbleTwiceCooldown, 1.0f);
  // Shorter than the one-second window opened by the first drag, so the opposite drag still counts
  // as the second of a pair.
  net.StepSeconds(0.3);
  const float s = me().tuning.speedDribbleDrag;
  // The roulette runs along the camera's axes, not the body's.
  const Vector3 R = me().cam->transform().Right(), Fw = me().cam->transform().Forward();
  {
    World::Scope scope(net.world(0));
    me().Dribble(e);
  }
  EXPECT_FALSE(me().DragLeft);
  EXPECT_FALSE(me().DragRight);
  EXPECT_FLOAT_EQ(me().timers.dribbleCooldown, 1.5f);  // the second of a pair
  // Right and forward are perpendicular and of length 1, so their sum is about 1.41 long. The
  // factor 0.7 brings the diagonal back to about 0.99 of the drag speed.
  EXPECT_NEAR(me()._moveVelocity.x, (R.x + Fw.x) * s * 0.7f, 1e-3f);
  EXPECT_NEAR(me()._moveVelocity.z, (R.z + Fw.z) * s * 0.7f, 1e-3f);
  // With the shift turn running a held side button makes nothing at all.
  me().shiftTimer = 1.0f;
  me().timers.dribbleCooldown = me().timers.dribbleTwiceCooldown = -1.0f;
  {
    World::Scope scope(net.world(0));
    me().Dribble(q);
  }
  EXPECT_FALSE(me().DragLeft);
  // Still the -1 written before the call, so a blocked drag costs no dribble cooldown.
  EXPECT_FLOAT_EQ(me().timers.dribbleCooldown, -1.0f);
  EXPECT_FLOAT_EQ(me().timers.KickCooldownTimer, 0.5f);
}

TEST_F(Possession, APassTakenByATeammateIsCreditedOnce) {
  Player& mate = SpawnFootballer(Team::Blue, {10, 0, 10});
  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  net.Step(2);
  // The credit depends on this footballer being the last possessor, so the steps above must have
  // recorded it before the ball changes hands.
  ASSERT_EQ(ball().lastPossesedByClientSide(), &me());
  const int before = me().score;
  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(mate.Object(), true);
    // Both calls see the mate in possession. The first pays the 100; by the end the mate is
    // recorded as last possessor, and the second call must add nothing.
    me().PassCheck();
    me().PassCheck();
  }
  EXPECT_EQ(me().score, before + 100);
  EXPECT_FLOAT_EQ(me().timers.PassSuccessTimer, 7.0f);
  EXPECT_EQ(ball().lastPossesedByClientSide(), &mate);
}

}  // namespace
}  // namespace soccer::gametest
