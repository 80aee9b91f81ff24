/*
 * Drives the footballer's pass and shot code directly and checks the kick it prepares: force,
 * curl, delay, start point and timers. A press only fills pendingKick. The ball leaves once the
 * kick's delay has run out over later steps, so most cases read pendingKick straight after the
 * press and then step the game on until the timers are clear. Expected vectors that depend on the
 * camera or on positions are worked out before the press, from the same state the kick will read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/TemplateRegistry.h"
#include "SinglePlayerFootball.h"
#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/arena/FootballerTemplate.h"
#include "game/skills/SkillPlayer.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

constexpr float kEps = 1e-3f;

// Compares one component at a time with an absolute tolerance. Failures are non-fatal, so one bad
// row still lets the rest of a table run, and `what` says which row it was.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, kEps) << what;
  EXPECT_NEAR(a.y, b.y, kEps) << what;
  EXPECT_NEAR(a.z, b.z, kEps) << what;
}

class Kicks : public SinglePlayerFootball {
 protected:
  // A failed ASSERT only leaves the function it stands in, so a fatal failure in the base set-up
  // has to be looked for here before me() is used. The Blue check matters because the cases spawn
  // Blue footballers as teammates and Red ones as opponents.
  void SetUp() override {
    SinglePlayerFootball::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(me().TeamID, Team::Blue);
  }
  Vector3 R() { return me().cam->transform().Right(); }
  Vector3 Forward() { return me().cam->transform().Forward(); }

  // A point `d` ahead of the footballer, on the ground.
  Vector3 Ahead(float d) {
    // Height is dropped before normalizing, so `d` is a true distance along the ground even if the
    // forward vector tilts.
    const Vector3 f = me().transform().Forward();
    return me().transform().Position() + Vector3(f.x, 0.0f, f.z).Normalized() * d;
  }
  void Pass(const GameplayInput& in) {
    World::Scope scope(net.world(0));
    me().ShootBallPass(in);
  }
  void Shoot(const GameplayInput& in) {
    World::Scope scope(net.world(0));
    me().ShootBallLeftClick(in);
  }
  // Besides handing over the ball, this ends the volley grace. While that grace runs, a shot plays
  // only its swing and prepares no kick.
  void Possess() {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
    BallTestAccess::IframesVolley(ball()) = -1.0f;
  }

};

TEST_F(Kicks, PassPowerFollowsTheDistanceBetweenTenAndFortyFive) {
  Player& mate = SpawnFootballer(Team::Blue, Ahead(5.0f));
  struct Case {
    float distance, power;
  };
  // Power is 1.5 times the distance, held between 10 and 45: 5 m gives 7.5, raised to 10; 20 m
  // gives 30; 40 m gives 60, cut to 45.
  for (const Case c : {Case{5.0f, 10.0f}, Case{20.0f, 30.0f}, Case{40.0f, 45.0f}}) {
    mate.moveController->Teleport(Ahead(c.distance));
    net.Step();
    // Measured after the step rather than taken from the table, so a small shift in where either
    // footballer stands does not spoil the expected power.
    const float actual = Vector3::Distance(mate.transform().Position(), me().transform().Position());
    me().isBot = c.distance > 30.0f;  // beyond the aiming box only a bot's chosen receiver is reached
    me().BotTargetPass = &mate;
    Pass({});
    // No buttons: the aimed force, 10 up, then the 1.1 of a footballer without Passer.
    const Vector3 F = me().pendingKick.tempForce;
    const float expected = std::clamp(1.5f * actual, 10.0f, 45.0f);
    EXPECT_NEAR(expected, c.power, 0.2f) << c.distance;
    EXPECT_NEAR(Vector3(F.x, 0, F.z).Magnitude(), 1.1f * expected, 0.05f) << c.distance;
    EXPECT_NEAR(F.y, 11.0f, 0.3f) << c.distance;
    EXPECT_TRUE(me().pendingKick.tempPass);
    EXPECT_EQ(me().pendingKick.tempAnimCurve, 6);
    net.StepSeconds(1.0);  // the kick goes off and the timers run out
  }
}

TEST_F(Kicks, EveryButtonSetShapesThePassAsTheTableSays) {
  const Vector3 start = me().transform().Position();
  const Vector3 facing = me().moveController->Rotation().EulerAngles();
  Player& mate = SpawnFootballer(Team::Blue, Ahead(10.0f));
  const Vector3 matePos = mate.transform().Position();
  const Vector3 U(0, 1, 0);
  struct Case {
    bool e, q, space, x;
    Vector3 (*force)(Vector3 F0, Vector3 R, Vector3 U);
    float curve;  // times R
    float delay;
  };
  // F0 is the aimed force before any button, 15 long for a mate 10 m away. Holding E without
  // Passer gives (F0 + 20 right + 12 up) * 1.1, that is 16.5 towards the mate, 22 to the right and
  // 13.2 up, with a curl of -0.55 right. The curl opposes the sideways push in each E and Q row,
  // so the signs of the two must change together.
  const Case cases[] = {
      {false, false, false, false, [](Vector3 F, Vector3, Vector3 U) { return F + U * 10; }, 0, 0.2f},
      {false, false, true, false, [](Vector3 F, Vector3, Vector3 U) { return F + U * 20; }, 0, 0.3f},
      {false, false, false, true, [](Vector3 F, Vector3, Vector3) { return F * 1.2f; }, 0, 0.2f},
      {true, false, false, false, [](Vector3 F, Vector3 R, Vector3 U) { return F + R * 20 + U * 12; }, -0.5f, 0.3f},
      {true, false, true, false, [](Vector3 F, Vector3 R, Vector3 U) { return (F + R * 20 + U * 20) * 1.1f; }, -1,
       0.3f},
      {true, false, false, true, [](Vector3 F, Vector3 R, Vector3) { return (F + R * 20) * 1.2f; }, -0.8f, 0.2f},
      {false, true, false, false, [](Vector3 F, Vector3 R, Vector3 U) { return F - R * 20 + U * 12; }, 0.5f, 0.3f},
      {false, true, true, false, [](Vector3 F, Vector3 R, Vector3 U) { return F - R * 20 + U * 20; }, 1, 0.3f},
      {false, true, false, true, [](Vector3 F, Vector3 R, Vector3) { return (F - R * 20) * 1.44f; }, 0.8f, 0.2f},
      {false, false, true, true, [](Vector3 F, Vector3, Vector3 U) { return (F + U * 20) * 1.2f; }, 0, 0.3f},
  };
  int row = 0;
  for (const Case& c : cases) {
    for (const bool passer : {false, true}) {
      // Each pass turns the passer and carries it a little way: every row starts alike.
      me().moveController->Teleport(start);
      me().moveController->SetLookRotation(facing.x, facing.y);
      mate.moveController->Teleport(matePos);
      me()._moveVelocity = {};
      net.Step();
      me().abilities = passer ? AbilityFlags::Passer : AbilityFlags::None;
      GameplayInput in;
      in.EHold = c.e;
      in.QHold = c.q;
      in.SpaceHold = c.space;
      in.XHold = c.x;
      const Vector3 delta = mate.transform().Position() - me().transform().Position();
      const Vector3 F0 = delta.Normalized() * std::clamp(1.5f * delta.Magnitude(), 10.0f, 45.0f);
      // Read before the pass, because the pass turns the passer.
      const Vector3 right = R();
      Pass(in);
      // The ability factor scales the whole force, lift included, and the curl as well.
      const float g = passer ? 1.2f : 1.1f;
      ExpectNear(me().pendingKick.tempForce, c.force(F0, right, U) * g, ("force, row " + std::to_string(row)).c_str());
      ExpectNear(me().pendingKick.tempCurve, right * (c.curve * g), ("curve, row " + std::to_string(row)).c_str());
      EXPECT_FLOAT_EQ(me().pendingKick.delayTemp, c.delay) << row;
      EXPECT_FLOAT_EQ(me().timers.LeftClickCooldown, 0.5f);
      EXPECT_FLOAT_EQ(me().timers.KickCooldownTimer, 0.8f);
      // One second outlasts the longest delay, 0.3, and the 0.8 kick cooldown, so no row starts
      // with the previous kick still pending.
      net.StepSeconds(1.0);
    }
    ++row;
  }
}

TEST_F(Kicks, APassWithoutATeammateAimedAtIsNoPass) {
  SpawnFootballer(Team::Red, Ahead(8.0f));  // only an opponent in the box
  net.Step();
  // A known negative value: if it is still -1 after the press, no kick action was started.
  me().timers.ActionTimer = -1.0f;
  Pass({});
  EXPECT_FLOAT_EQ(me().timers.ActionTimer, -1.0f);
  EXPECT_FALSE(me().pendingKick.tempPass);
  const auto notices = net.Events(0, "notice");
  // The hint comes as two notices, English and then Chinese, so the last two entries are read. The
  // size check keeps the index below from wrapping round.
  ASSERT_GE(notices.size(), 2u);
  EXPECT_NE(notices[notices.size() - 2].find("Aim at teammate to use"), std::string::npos);
  EXPECT_NE(notices.back().find("必须瞄准队友"), std::string::npos);
}

TEST_F(Kicks, AnAppliedPassLeavesTowardsTheTeammateAndIsTraced) {
  Player& mate = SpawnFootballer(Team::Blue, Ahead(12.0f));
  Possess();
  net.Step();
  const int before = me().score;
  Pass({});
  EXPECT_TRUE(net.Events(0, "shot").empty());  // not before the kick's delay
  // Long enough for the 0.2 delay of a pass without buttons.
  net.StepSeconds(0.4);
  EXPECT_EQ(ball().curPossesor(), nullptr);
  // Kicked away, not lost: no penalty, and the kick mark is spent with the possession.
  EXPECT_EQ(me().score, before);
  EXPECT_FALSE(me().shotBall);
  EXPECT_FALSE(me().hadBall);
  const auto shots = net.Events(0, "shot");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("\"obj\":" + std::to_string(me().Object()->Id())), std::string::npos);
  EXPECT_NE(shots[0].find("\"curveType\":6"), std::string::npos);
  EXPECT_NE(shots[0].find("\"pass\":true"), std::string::npos);
  const Vector3 v = ball().rb->Velocity();
  const Vector3 towards = mate.transform().Position() - me().transform().Position();
  // Both directions are flattened and of unit length, so a dot product above 0.9 means the ball
  // leaves within about 26 degrees of the teammate.
  EXPECT_GT(Vector3::Dot(Vector3(v.x, 0, v.z).Normalized(), Vector3(towards.x, 0, towards.z).Normalized()), 0.9f);
}

TEST_F(Kicks, ShotPowerAndCurlGrowWithTheChargeAndTheAbilities) {
  struct Case {
    float hold;
    AbilityFlags abilities;
    float power, curl;
  };
  const float minF = me().tuning.ShootMinForce, maxF = me().tuning.ShootMaxForce;
  const float minC = me().tuning.ShootMinCurve, maxC = me().tuning.ShootMaxCurve;
  // The charge is held between 0 and 1: -0.5 shoots like 0 and 1.7 like 1. Finisher raises the
  // power factor from 1.1 to 1.2, while Finnese leaves power alone and multiplies the curl by 1.5.
  const Case cases[] = {
      {0.0f, AbilityFlags::None, minF * 1.1f, minC},
      {-0.5f, AbilityFlags::None, minF * 1.1f, minC},
      {1.0f, AbilityFlags::None, maxF * 1.1f, maxC},
      {1.7f, AbilityFlags::None, maxF * 1.1f, maxC},
      {1.0f, AbilityFlags::Finisher, maxF * 1.2f, maxC},
      {1.0f, AbilityFlags::Finnese, maxF * 1.1f, maxC * 1.5f},
  };
  for (const Case& c : cases) {
    Possess();
    me().BallNearby = false;
    me().abilities = c.abilities;
    me().leftClickHoldTimer = c.hold;
    GameplayInput in;
    in.EHold = true;
    const Vector3 d = Forward().Normalized();
    const Vector3 right = R();
    Shoot(in);
    // The lift of 10 is added after the power factor, unlike a pass, where the factor scales the
    // lift too.
    ExpectNear(me().pendingKick.tempForce, d * c.power + Vector3(0, 10, 0), "force");
    ExpectNear(me().pendingKick.tempCurve, right * c.curl, "curve");
    EXPECT_EQ(me().pendingKick.tempAnimCurve, 1);
    EXPECT_FALSE(me().pendingKick.tempPass);
    EXPECT_FLOAT_EQ(me().timers.LeftClickCooldown, 1.0f);
    // The shot spends the charge, so each round has to set the hold time again.
    EXPECT_EQ(me().leftClickHoldTimer, 0.0f);
    net.StepSeconds(1.2);
  }
}

TEST_F(Kicks, ABicycleKickNeedsTheBallAboveTwoAndAHalf) {
  // The limit itself is tried as well as a height just over it: exactly 2.5 must still give an
  // ordinary shot.
  for (const float height : {2.5f, 2.6f}) {
    {
      World::Scope scope(net.world(0));
      // The rule reads the ball's height above the pitch, not above the feet.
      Vector3 at = me().transform().Position() + Vector3(0, 0, 1);
      at.y = height;
      ball().rb->SetPosition(at);
      ball().transform().SetPosition(at);
    }
    BallTestAccess::IframesVolley(ball()) = -1.0f;
    // Set by hand because no step runs between placing the ball and shooting.
    me().BallNearby = true;
    me().leftClickHoldTimer = 1.0f;
    const Vector3 f = Forward();
    Shoot({});
    if (height > 2.5f) {
      EXPECT_FLOAT_EQ(me().timers.ActionTimer, 0.8f);
      // At full charge the force is 1.5 times the maximum along the camera, with no added lift.
      ExpectNear(me().pendingKick.tempForce, f * (1.5f * me().tuning.ShootMaxForce), "bicycle force");
      EXPECT_EQ(me().pendingKick.tempAnimCurve, 0);
      EXPECT_EQ(me().pendingKick.startPosTemp, me().headerPos);
    } else {
      EXPECT_FLOAT_EQ(me().timers.ActionTimer, 0.5f);
      EXPECT_EQ(me().pendingKick.tempAnimCurve, 1);
      EXPECT_EQ(me().pendingKick.startPosTemp, me().kickPos);
    }
    net.StepSeconds(1.2);
  }
}

TEST_F(Kicks, DuringTheVolleyGraceOnlyTheSwingPlays) {
  Possess();
  BallTestAccess::IframesVolley(ball()) = 0.5f;
  // Cleared first, so that a force still at zero afterwards proves the press prepared no kick. The
  // cooldown and action lock are set all the same, to the values of an ordinary shot.
  me().pendingKick.tempForce = {};
  me().leftClickHoldTimer = 0.5f;
  Shoot({});
  EXPECT_EQ(me().pendingKick.tempForce, Vector3());
  EXPECT_FLOAT_EQ(me().timers.LeftClickCooldown, 1.0f);
  EXPECT_FLOAT_EQ(me().timers.ActionTimer, 0.5f);
}

TEST_F(Kicks, TeammateFindersPickTheFarthestInTheBoxAndTheFirstInTheSphere) {
  Player& near = SpawnFootballer(Team::Blue, Ahead(6.0f));
  Player& far = SpawnFootballer(Team::Blue, Ahead(15.0f));
  // The opponent stands beyond both teammates, so a search that ignored teams would return it as
  // the farthest.
  SpawnFootballer(Team::Red, Ahead(20.0f));
  World::Scope scope(net.world(0));
  EXPECT_EQ(me().skill->DetectPlayerFunc(), &far);
  // Only the mate at 6 m is within 8 m; the other stands at 15 m. With a radius of 3 neither is,
  // and that failed search posts the notice read last.
  EXPECT_EQ(me().skill->DetectTeammateSphere(8.0f), &near);
  EXPECT_EQ(me().skill->DetectTeammateSphere(3.0f), nullptr);  // only itself there
  EXPECT_NE(net.Events(0, "notice").back().find("Teammate nearby needed"), std::string::npos);
}

}  // namespace
}  // namespace soccer::gametest
