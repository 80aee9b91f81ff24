#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/GameHarness.h"
#include "game/skills/SkillPlayer.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

// The single-player footballer standing on its kick-off point, with the
// tick's input record written by the test.
class Movement : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddPeer(ArenaScenes::kSinglePlayerArena);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    net.StepSeconds(1.0);  // in Blue, teleported, timers run out
    ASSERT_EQ(me().TeamID, Team::Blue);
  }
  RecordingPlayer& me() { return net.recording(0); }
  GameplayInput& record() { return me().playerInput->Record(); }
  InputService& input() { return net.world(0).Service<InputService>(); }
  // One frame with `set` applied to the record just before the tick reads it.
  void Tick(const std::function<void(GameplayInput&)>& set = {}) {
    if (set) set(record());
    net.Step();
  }
  float HorizontalSpeed() {
    const Vector3 v = me().moveController->RealVelocity();
    return Vector3(v.x, 0, v.z).Magnitude();
  }

  GameHarness net;
};

TEST_F(Movement, ASprintStartsOnlyOnAFullBar) {
  me().Stamina = 99.9f;
  Tick([](GameplayInput& r) { r.CTRLPress = true; });
  EXPECT_LT(me().isSprint, 0.0f);
  EXPECT_GT(me().Stamina, 99.9f);  // it recovers instead
  me().Stamina = 100.0f;
  Tick([](GameplayInput& r) { r.CTRLPress = true; });
  EXPECT_NEAR(me().isSprint, 2.0f, 1e-5f);
  EXPECT_NEAR(me().Stamina, 100.0f - 50.0f / 60.0f, 1e-3f);
  // Two seconds of sprint empty the bar.
  net.StepSeconds(2.0);
  EXPECT_LT(me().Stamina, 1.0f);
}

TEST_F(Movement, AfterASprintTheFootballerIsSlowUntilTheBarIsFull) {
  // Running towards Red's goal (the camera looks there after the team teleport);
  // each stretch starts back near Blue's goal so that nothing stops it.
  auto from = [&](float x) { me().moveController->Teleport({x, 0, 0}); };
  input().SetAxis("Vertical", 1.0f);
  from(35);
  net.StepSeconds(3.0);
  EXPECT_NEAR(HorizontalSpeed(), me().tuning.SprintSpeed, 0.1f);  // full bar, no sprint: 7
  from(35);
  Tick([](GameplayInput& r) { r.CTRLPress = true; });
  net.StepSeconds(1.5);
  EXPECT_NEAR(HorizontalSpeed(), 1.3f * me().tuning.SprintSpeed, 0.3f);  // sprinting: 9.1
  from(35);
  net.StepSeconds(3.0);  // the sprint is over and the bar low
  EXPECT_LT(me().Stamina, 100.0f);
  EXPECT_NEAR(HorizontalSpeed(), 0.7f * me().tuning.SprintSpeed, 0.25f);
  from(35);
  net.StepSeconds(5.0);  // refilled at 15 a second while running
  EXPECT_EQ(me().Stamina, 100.0f);
  from(35);
  net.StepSeconds(2.0);
  EXPECT_NEAR(HorizontalSpeed(), me().tuning.SprintSpeed, 0.1f);
}

TEST_F(Movement, StandingRecoversTwiceAsFastAsRunning) {
  me().Stamina = 20.0f;
  net.StepSeconds(1.0);
  const float standing = me().Stamina - 20.0f;
  input().SetAxis("Vertical", 1.0f);
  net.StepSeconds(0.5);
  me().Stamina = 20.0f;
  net.StepSeconds(1.0);
  const float running = me().Stamina - 20.0f;
  EXPECT_NEAR(standing, 30.0f, 0.6f);
  EXPECT_NEAR(running, 15.0f, 0.6f);
}

TEST_F(Movement, AShortTapCancelsTheChargeAndStopsThatTick) {
  input().SetAxis("Vertical", 1.0f);
  net.StepSeconds(1.0);
  for (int i = 0; i < 3; ++i) Tick([](GameplayInput& r) { r.LeftClick = true; });
  EXPECT_NEAR(me().leftClickHoldTimer, 3 * 2.0f / 60.0f, 1e-4f);
  EXPECT_EQ(me().anim->GetNextStateInfo(0).name.empty() ? me().anim->GetCurrentStateInfo(0).name
                                                          : me().anim->GetNextStateInfo(0).name,
            "ShootCharge");
  const Vector3 before = me().transform().Position();
  Tick([](GameplayInput& r) { r.LeftClickUp = true; });
  EXPECT_EQ(me().leftClickHoldTimer, 0.0f);
  EXPECT_EQ(me().shots, 0);
  EXPECT_EQ(me().anim->GetNextStateInfo(0).name, "NormalMovement");
  EXPECT_EQ(me().transform().Position(), before);  // no movement step in that tick
  Tick();
  EXPECT_NE(me().transform().Position(), before);
}

TEST_F(Movement, TheShotGoesOffByItselfAtFullCharge) {
  int ticks = 0;
  while (me().leftClickHoldTimer < 2.0f && ticks < 200) {
    EXPECT_EQ(me().shots, 0) << "at charge " << me().leftClickHoldTimer;
    Tick([](GameplayInput& r) { r.LeftClick = true; });
    ++ticks;
  }
  EXPECT_NEAR(ticks, 60, 1);  // 2 a second
  EXPECT_EQ(me().shots, 1);
  // A release after a real charge is a shot too.
  me().leftClickHoldTimer = 0.5f;
  Tick([](GameplayInput& r) { r.LeftClickUp = true; });
  EXPECT_EQ(me().shots, 2);
}

TEST_F(Movement, ShiftPassesWithTheBallAndTacklesWithoutIt) {
  Tick([](GameplayInput& r) { r.Shift = true; });
  EXPECT_EQ(me().tackles, 1);
  EXPECT_EQ(me().passes, 0);
  me().timers.dribbleCooldown = 1.0f;
  Tick([](GameplayInput& r) { r.Shift = true; });
  EXPECT_EQ(me().tackles, 1);  // a dribble cooldown holds the tackle
  me().timers.dribbleCooldown = -1.0f;
  {
    World::Scope scope(net.world(0));
    net.ball(0).Rpc_ChangePossesorToAll(me().Object(), true);
  }
  Tick([](GameplayInput& r) { r.Shift = true; });
  EXPECT_EQ(me().passes, 1);
  EXPECT_EQ(me().tackles, 1);
}

TEST_F(Movement, WithTheBallASprintDrainsButDoesNotSpeedUp) {
  {
    World::Scope scope(net.world(0));
    net.ball(0).Rpc_ChangePossesorToAll(me().Object(), true);
  }
  input().SetAxis("Vertical", 1.0f);
  net.StepSeconds(2.0);
  Tick([](GameplayInput& r) { r.CTRLPress = true; });
  net.StepSeconds(1.0);
  EXPECT_GT(me().isSprint, 0.0f);
  EXPECT_LT(me().Stamina, 55.0f);
  EXPECT_NEAR(HorizontalSpeed(), me().tuning.SprintSpeedBall, 0.2f);
  // The ball travels with its footballer.
  const Vector3 ref = me().ballRefPos->transform().Position();
  EXPECT_LT(Vector3::Distance(net.ball(0).transform().Position(), ref), 0.01f);
}

TEST_F(Movement, TheOriginIsNeverATeleportTarget) {
  World::Scope scope(net.world(0));
  const Vector3 start = me().transform().Position();
  me().RPC_Teleport(Vector3::Zero(), {1, 0, 0});
  net.Step(2);
  EXPECT_EQ(me().transform().Position(), start);
  me().RPC_Teleport({5, 0, 5}, {5, 0, 10});
  EXPECT_EQ(me().transform().Position(), start);  // the next tick moves it
  net.Step();
  EXPECT_LT(Vector3::Distance(me().transform().Position(), {5, 0, 5}), 0.05f);
  EXPECT_GT(me().transform().Forward().z, 0.99f);
  EXPECT_EQ(me().posTemp, Vector3::Zero());
  // Numbers from the wire that are no place are not a teleport either.
  me().RPC_Teleport({std::nanf(""), 0, 0}, {1, 0, 0});
  me().RPC_Teleport({1e6f, 0, 0}, {1, 0, 0});
  EXPECT_EQ(me().posTemp, Vector3::Zero());
}

TEST_F(Movement, AKickOffTeleportHoldsTheFootballerForASecond) {
  World::Scope scope(net.world(0));
  me().RPC_TeleportDebuff({3, 0, 3}, {0, 0, 3});
  input().SetAxis("Vertical", 1.0f);
  net.StepSeconds(0.9);
  EXPECT_LT(Vector3::Distance(me().transform().Position(), {3, 0, 3}), 0.05f);
  net.StepSeconds(0.6);
  EXPECT_GT(Vector3::Distance(me().transform().Position(), {3, 0, 3}), 0.2f);
}

TEST_F(Movement, TheCameraYawTurnsTheMoveDirection) {
  me().playerInput->Record().LookRotation = {0, 90};  // looking down +x
  input().SetAxis("Vertical", 1.0f);
  net.StepSeconds(1.0);
  EXPECT_NEAR(me().moveDirection.x, 1.0f, 1e-4f);
  EXPECT_NEAR(me().moveDirection.z, 0.0f, 1e-4f);
  EXPECT_GT(me().moveController->RealVelocity().x, 3.0f);
  EXPECT_GT(me().transform().Forward().x, 0.9f);  // and it turns to run that way
}

}  // namespace
}  // namespace soccer::gametest
