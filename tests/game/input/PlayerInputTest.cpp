#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "game/input/PlayerInput.h"

namespace soccer {
namespace {

// One footballer object with its input gatherer and the World's input.
struct Gatherer {
  World world;
  InputService& in = world.Service<InputService>();
  PlayerInput& p = world.CreateObject("Footballer").AddComponent<PlayerInput>();

  // A rendered frame of the gatherer: the device owner latches, then the
  // footballer's frame step reads.
  void Frame(bool holdView = false) {
    in.BeginFrame();
    p.Gather(in, holdView);
  }
};

TEST(PlayerInput, ClickInsideOneFrameReachesTheTickAsHeldAndReleased) {
  Gatherer g;
  g.in.SetButton("Fire1", true);
  g.in.SetButton("Fire1", false);
  g.Frame();  // the press holds for this frame
  g.Frame();  // and releases in the next
  const GameplayInput tick = g.p.CurrentInput();
  EXPECT_TRUE(tick.LeftClick);
  EXPECT_TRUE(tick.LeftClickUp);
}

TEST(PlayerInput, ReleasedKeysSetTheirFlagsOnceUntilTheTickClearsThem) {
  Gatherer g;
  g.in.SetKey(KeyCode::C, true);
  g.in.SetKey(KeyCode::LeftShift, true);
  g.Frame();
  EXPECT_FALSE(g.p.CurrentInput().CTRLPress);  // down is not released yet
  g.in.SetKey(KeyCode::C, false);
  g.in.SetKey(KeyCode::LeftShift, false);
  g.Frame();
  g.Frame();  // a later frame without the key keeps the flag (OR-ed)
  EXPECT_TRUE(g.p.CurrentInput().CTRLPress);
  EXPECT_TRUE(g.p.CurrentInput().Shift);
  g.p.ResetInput();
  EXPECT_FALSE(g.p.CurrentInput().CTRLPress);
  EXPECT_FALSE(g.p.CurrentInput().Shift);
}

TEST(PlayerInput, ResetClearsMoveAndFlagsButKeepsTheLook) {
  Gatherer g;
  g.p.sensX = 2.0f;
  g.p.sensY = 1.0f;
  g.in.SetAxis("Horizontal", 1.0f);
  g.in.SetAxis("Mouse X", 3.0f);
  g.in.SetKey(KeyCode::Q, true);
  g.Frame();
  g.p.ResetInput();
  const GameplayInput after = g.p.CurrentInput();
  EXPECT_EQ(after.MoveDirection, Vector2::Zero());
  EXPECT_FALSE(after.QHold);
  EXPECT_FLOAT_EQ(after.LookRotation.y, 6.0f);
  EXPECT_FLOAT_EQ(after.LookRotationDelta.y, 6.0f);
}

TEST(PlayerInput, TwoTicksWithoutAFrameBetweenSeeNoMoveTheSecondTime) {
  Gatherer g;
  g.in.SetAxis("Vertical", 1.0f);
  g.Frame();
  EXPECT_EQ(g.p.CurrentInput().MoveDirection, Vector2(0, 1));
  g.p.ResetInput();  // first tick
  EXPECT_EQ(g.p.CurrentInput().MoveDirection, Vector2::Zero());  // second tick, no frame in between
}

TEST(PlayerInput, PitchStopsAtItsLimitsAndYawTurnsFreely) {
  Gatherer g;
  g.p.sensX = 10.0f;
  g.p.sensY = 10.0f;
  g.in.SetAxis("Mouse Y", -5.0f);  // look down: pitch grows
  g.in.SetAxis("Mouse X", 50.0f);
  for (int i = 0; i < 3; ++i) g.Frame();
  EXPECT_FLOAT_EQ(g.p.CurrentInput().LookRotation.x, 20.0f);
  EXPECT_FLOAT_EQ(g.p.CurrentInput().LookRotation.y, 1500.0f);
  g.in.SetAxis("Mouse Y", 5.0f);
  for (int i = 0; i < 3; ++i) g.Frame();
  EXPECT_FLOAT_EQ(g.p.CurrentInput().LookRotation.x, -10.0f);
  EXPECT_FLOAT_EQ(g.p.CurrentInput().LookRotationDelta.x, -50.0f);  // the delta itself is not clamped
}

TEST(PlayerInput, NoStoredSensitivityOrAHeldViewDoesNotTurn) {
  Gatherer g;  // sensitivities 0, as read from an empty store
  g.in.SetAxis("Mouse X", 40.0f);
  g.in.SetAxis("Mouse Y", 40.0f);
  g.Frame();
  EXPECT_EQ(g.p.CurrentInput().LookRotation, Vector2::Zero());
  g.p.sensX = g.p.sensY = 1.0f;
  g.Frame(/*holdView=*/true);  // a shot is charging
  EXPECT_EQ(g.p.CurrentInput().LookRotation, Vector2::Zero());
  EXPECT_EQ(g.p.CurrentInput().LookRotationDelta, Vector2(-40.0f, 40.0f));
}

TEST(PlayerInput, StickInputIsUnitLengthOrExactlyZero) {
  Gatherer g;
  g.in.SetAxis("Horizontal", 0.5f);
  g.in.SetAxis("Vertical", 0.5f);
  g.Frame();
  EXPECT_NEAR(g.p.CurrentInput().MoveDirection.Magnitude(), 1.0f, 1e-6f);
  EXPECT_NEAR(g.p.CurrentInput().MoveDirection.x, 0.7071068f, 1e-6f);
  EXPECT_EQ(g.p.movedir, Vector3(g.p.CurrentInput().MoveDirection.x, g.p.CurrentInput().MoveDirection.y, 0));
  g.in.SetAxis("Horizontal", 0.0f);
  g.in.SetAxis("Vertical", 0.000001f);
  g.Frame();
  EXPECT_EQ(g.p.CurrentInput().MoveDirection, Vector2::Zero());
}

TEST(PlayerInput, SetLookAtPointsTheAnglesAtTheTarget) {
  struct Case {
    Vector3 target;
    Vector2 look;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0, 0}},
      {{-10, 0, 0}, {0, -90}},
      {{10, 0, 0}, {0, 90}},
      {{0, -10, 10}, {20, 0}},   // 45° down stops at 20
      {{0, 10, 10}, {-10, 0}},   // 45° up stops at −10
      {{0, -1, 10}, {5.7105932f, 0}},
  };
  for (const Case& c : cases) {
    Gatherer g;
    g.p.SetLookAt(c.target);
    EXPECT_NEAR(g.p.CurrentInput().LookRotation.x, c.look.x, 1e-3f);
    EXPECT_NEAR(g.p.CurrentInput().LookRotation.y, c.look.y, 1e-3f);
  }
  EXPECT_EQ(PlayerInput::ClampLookRotation({25, 400}), Vector2(20, 400));
  EXPECT_EQ(PlayerInput::ClampLookRotation({-25, -400}), Vector2(-10, -400));
}

}  // namespace
}  // namespace soccer
