/*
 * Sets footballer, ball and input state by hand, runs one HUD pass over it and reads the resulting
 * widgets back from the game manager and the footballer. Most tests repeat the same round: write
 * the timers, the possession or the held keys, call Refresh, then compare texts, visibility,
 * colours or transforms. No tick runs between the write and the check, so timers keep the exact
 * values written and the expected numbers need no allowance for a frame passing. The widgets
 * persist from one Refresh to the next within a test, so each case has to undo or overwrite what
 * the last one left.
 */
#include <gtest/gtest.h>

#include "SinglePlayerFootball.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/input/PlayerInput.h"
#include "game/player/PlayerHud.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

class BallDisplays : public SinglePlayerFootball {
 protected:
  void Refresh() {
    World::Scope scope(net.world(0));
    PlayerHud::BallPossesionLateUpdate(me());
  }
  GameManager& gm() { return net.gm(0); }
  // The body is made kinematic first so that gravity and contacts cannot carry the ball off. Body
  // and transform are both written because no physics step follows to bring one in line with the
  // other.
  void FreeBallAt(const Vector3& at) {
    World::Scope scope(net.world(0));
    ball().CurPossessorNO = nullptr;
    ball().rb->SetKinematic(true);
    ball().rb->SetPosition(at);
    ball().transform().SetPosition(at);
  }
};

TEST_F(BallDisplays, TextsFollowPossessionStanceAndTheReturnCooldown) {
  FreeBallAt(me().transform().Position() + Vector3(10, 0, 0));
  me().timers.GKReturnCooldown = -0.5f;
  me().switchedStance = false;
  Refresh();
  EXPECT_EQ(gm().TackleText->text, "抢球");
  EXPECT_EQ(gm().GKreturnText->text, "传输到守门员");
  EXPECT_TRUE(gm().NormalUI->ActiveSelf());
  EXPECT_FALSE(gm().GoalUI->ActiveSelf());
  EXPECT_TRUE(me().BallIndicator->ActiveSelf());

  struct Case {
    float cooldown;
    const char* text;
  };
  // The number is cut down, not rounded: 29.7 shows 29 and 0.5 shows 0. Exactly 0 still counts as
  // cooling down, and only a negative timer, such as the -0.5 above, brings back the ready text.
  for (const Case& c : {Case{29.7f, "冷却 29"}, Case{0.5f, "冷却 0"}, Case{0.0f, "冷却 0"}}) {
    me().timers.GKReturnCooldown = c.cooldown;
    Refresh();
    EXPECT_EQ(gm().GKreturnText->text, c.text) << c.cooldown;
  }

  me().switchedStance = true;
  Refresh();
  EXPECT_FALSE(gm().NormalUI->ActiveSelf());
  EXPECT_TRUE(gm().GoalUI->ActiveSelf());

  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  Refresh();
  EXPECT_EQ(gm().TackleText->text, "传球");
  EXPECT_FALSE(me().BallIndicator->ActiveSelf());
}

TEST_F(BallDisplays, TheBallArrowGrowsAsTheBallComesNearAndPointsAtIt) {
  struct Case {
    float distance, scale;
  };
  // The expected scale is 1 at 20 or farther and gains 1/40 for each unit nearer: at 10 it is 1 +
  // 10/40 = 1.25, at 2 it is 1 + 18/40 = 1.45. Only x grows; y stays 1.
  for (const Case& c : {Case{30.0f, 1.0f}, Case{20.0f, 1.0f}, Case{10.0f, 1.25f}, Case{2.0f, 1.45f}}) {
    FreeBallAt(me().transform().Position() + Vector3(0, 0, c.distance));
    Refresh();
    const Vector3 scale = me().BallIndicator->transform().LocalScale();
    EXPECT_NEAR(scale.x, c.scale, 1e-4f) << c.distance;
    EXPECT_FLOAT_EQ(scale.y, 1.0f);
    const Vector3 f = me().BallIndicator->transform().Forward();
    EXPECT_NEAR(f.z, 1.0f, 1e-4f) << c.distance;
  }
}

TEST_F(BallDisplays, TheCrosshairShowsWhileChargingAndTurnsWithTheCurlKeys) {
  me().leftClickHoldTimer = 0.0f;
  Refresh();
  EXPECT_FALSE(gm().crosshairUI->ActiveSelf());

  struct Case {
    bool q, e, x, space;
    bool arrow;
    float degrees;  // about the screen axis
  };
  // E, Q, X and Space alone stand for 90, 270, 0 and 180 degrees. Two keys together give the angle
  // halfway between them, so Q with X lands between 270 and 360, at 315. Without a key the arrow
  // is hidden.
  const Case cases[] = {
      {false, false, false, false, false, 0.0f},
      {false, true, false, false, true, 90.0f},
      {true, false, false, false, true, 270.0f},  // -90
      {false, false, true, false, true, 0.0f},
      {false, false, false, true, true, 180.0f},
      {true, false, true, false, true, 315.0f},  // -45
  };
  for (const Case& c : cases) {
    // Starts each case from no turn, so that an angle left by the previous case cannot pass for
    // this one's result.
    gm().crosshairUI->transform().SetLocalRotation(Quaternion::Identity());
    GameplayInput& record = me().playerInput->Record();
    record.QHold = c.q;
    record.EHold = c.e;
    record.XHold = c.x;
    record.SpaceHold = c.space;
    me().leftClickHoldTimer = 0.5f;
    Refresh();
    EXPECT_TRUE(gm().crosshairUI->ActiveSelf());
    EXPECT_EQ(gm().triangleDir->ActiveSelf(), c.arrow);
    const float z = gm().crosshairUI->transform().LocalRotation().EulerAngles().z;
    // Adding 360 before the remainder folds a negative angle into the range of the table: -90
    // becomes 270.
    EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), c.degrees, 0.01f) << c.q << c.e << c.x << c.space;
  }
  me().playerInput->ResetInput();
}

TEST_F(BallDisplays, ChargeAndStaminaBars) {
  me().leftClickHoldTimer = 0.0f;
  me().rightClickHoldTimer = 0.0f;
  Refresh();
  EXPECT_FALSE(gm().holdTimerSlider->gameObject().ActiveSelf());
  me().rightClickHoldTimer = 0.4f;
  me().currentTimer = 0.4f;
  Refresh();
  EXPECT_TRUE(gm().holdTimerSlider->gameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(gm().holdTimerSlider->Value(), 0.4f);

  const Color cyan(0, 1, 1, 1), red(1, 0, 0, 1);
  struct Case {
    float stamina, sprint;
    Color fill;
  };
  // The fill is red only while the bar is short of 100 and no sprint is running. A bar at 99.9 is
  // still red, and a sprint keeps it cyan even at 50.
  for (const Case& c : {Case{50.0f, -1.0f, red}, Case{50.0f, 1.0f, cyan}, Case{100.0f, -1.0f, cyan},
                        Case{99.9f, -1.0f, red}}) {
    me().Stamina = c.stamina;
    me().isSprint = c.sprint;
    Refresh();
    EXPECT_FLOAT_EQ(gm().staminaSlider->Value(), c.stamina);
    EXPECT_EQ(gm().staminaFill->color, c.fill) << c.stamina << " " << c.sprint;
  }
}

TEST_F(BallDisplays, TheBallMarkerSitsOnTheBallOnScreenWhileItIsInReach) {
  FreeBallAt(me().transform().Position() + Vector3(0, 0.3f, 0.5f));
  // Written directly because Refresh runs no possession tick that would work it out from the
  // distance.
  me().BallNearby = true;
  Refresh();
  ASSERT_TRUE(gm().ballPredictionUI->ActiveSelf());
  const Vector3 screen = me().cam->WorldToScreenPoint(ball().transform().Position());
  EXPECT_NEAR(gm().ballPredictionUI->transform().Position().x, screen.x, 1e-3f);
  EXPECT_NEAR(gm().ballPredictionUI->transform().Position().y, screen.y, 1e-3f);
  me().BallNearby = false;
  Refresh();
  EXPECT_FALSE(gm().ballPredictionUI->ActiveSelf());
}

}  // namespace
}  // namespace soccer::gametest
