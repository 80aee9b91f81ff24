#include <gtest/gtest.h>

#include <cmath>

#include "BotFixture.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/BallTestAccess.h"
#include "support/ExpectNear.h"

namespace soccer::gametest {
namespace {

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

TEST_F(BotMatch, ABotStandsStillForItsFirstThreeSecondsThenGoesForTheLooseBall) {
  Start(1, 0);
  ASSERT_EQ(bots().size(), 1u);
  Player& bot = *bots()[0]->player;
  net.StepSeconds(0.2);  // its first tick took it to its kick-off point
  const Vector3 kickOffPoint = bot.transform().Position();
  EXPECT_LT(Vector3::Distance(Flat(kickOffPoint), Flat(gm().team1Spawns[1]->Position())), 0.01f);
  net.StepSeconds(2.6);
  EXPECT_LT(Vector3::Distance(bot.transform().Position(), kickOffPoint), 0.01f);
  EXPECT_EQ(bots()[0]->moveDir, Vector3::Zero());
  net.StepSeconds(1.5);
  const Vector3 towardsBall = (Flat(ball().transform().Position()) - Flat(kickOffPoint)).Normalized();
  const Vector3 moved = Flat(bot.transform().Position()) - Flat(kickOffPoint);
  EXPECT_GT(moved.Magnitude(), 0.5f);
  EXPECT_GT(Vector3::Dot(moved.Normalized(), towardsBall), 0.9f);
}

TEST_F(BotMatch, ALooseBallIsReAimedAtEveryFrameAndAHeldOneKeepsTheDirectionForItsTime) {
  Start(1, 0);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  Player& bot = *ai.player;
  Place(bot, {10, 0, 10});
  World::Scope scope(w());

  // Loose: each frame aims afresh at the predicted point, and the timer is left running down.
  ai.CheckMovementTimer = -1.0f;
  for (const Vector3& at : {Vector3(0, 0.2f, 0), Vector3(20, 0.2f, 10), Vector3(10, 0.2f, -5)}) {
    PlaceBall(at);
    const float before = ai.CheckMovementTimer;
    ai.FrameStep(GameHarness::kFrame);
    ExpectNear(ai.moveDir, (at - bot.transform().Position()).Normalized(), 1e-4f);
    EXPECT_LT(ai.CheckMovementTimer, before);
  }

  // Held by a teammate: one decision, then the same direction until its timer runs out.
  Give(me());
  ai.CheckMovementTimer = -1.0f;
  ai.FrameStep(GameHarness::kFrame);
  const Vector3 chosen = ai.moveDir;
  const float hold = ai.CheckMovementTimer;
  EXPECT_GE(hold, 0.0f);
  EXPECT_LE(hold, 2.0f);
  EXPECT_NEAR(chosen.Magnitude(), 1.0f, 1e-4f);
  for (float t = 0.0f; t + GameHarness::kFrame < hold; t += GameHarness::kFrame) {
    ai.FrameStep(GameHarness::kFrame);
    ASSERT_EQ(ai.moveDir, chosen) << "after " << t << " s of " << hold;
  }
}

TEST_F(BotMatch, TheMoveOutputIsTheFlatUnitDirectionAndNothingDuringAGoalPause) {
  Start(1, 0);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  World::Scope scope(w());
  ai.moveDir = Vector3(3, 5, 4);
  ai.MoveOutput();
  EXPECT_NEAR(record(ai).MoveDirection.x, 0.6f, 1e-5f);
  EXPECT_NEAR(record(ai).MoveDirection.y, 0.8f, 1e-5f);
  ai.moveDir = Vector3(0, 1, 0.000001f);
  ai.MoveOutput();
  EXPECT_EQ(record(ai).MoveDirection, Vector2::Zero());
  ai.moveDir = Vector3(1, 0, 0);
  gm().GoalScored = true;
  ai.MoveOutput();
  EXPECT_EQ(record(ai).MoveDirection, Vector2::Zero());
  EXPECT_EQ(ai.moveDir, Vector3::Zero());
}

TEST_F(BotMatch, AKeeperInStanceHeadsForItsBoxPointWhileTheBallIsNearItsGoal) {
  Start(1, 0);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  Player& bot = *ai.player;
  World::Scope scope(w());
  bot.switchedStance = true;
  Place(bot, {38, 0, 3});
  const Vector3 box = gm().blueBox->transform().Position();
  PlaceBall({20, 0.2f, 0});  // 26 m from Blue's goal
  for (int i = 0; i < 50; ++i) {
    ai.MovementDecision();
    const Vector3 aim = bot.transform().Position() + ai.moveDir;
    EXPECT_LE(std::fabs(aim.x - box.x), 0.2f + 1e-4f);
    EXPECT_LE(std::fabs(aim.z - box.z), 0.2f + 1e-4f);
    EXPECT_GE(ai.CheckMovementTimer, 0.0f);
    EXPECT_LE(ai.CheckMovementTimer, 0.6f);
  }
  // Farther than 35 m from its goal the ball is chased like anyone would.
  PlaceBall({5, 0.2f, 0});
  ai.MovementDecision();
  ExpectNear(ai.moveDir, (Vector3(5, 0.2f, 0) - bot.transform().Position()).Normalized(), 1e-4f);
}

// A keeper arriving in its box (by running or by the return button) may still
// carry a field direction with up to two seconds left on it; it must not walk
// out of the box and lose the slot it has just taken.
TEST_F(BotMatch, AKeeperThatTakesItsBoxDropsTheFieldDirectionAndStaysInIt) {
  Start(1, 0);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  Player& bot = *ai.player;
  ASSERT_TRUE(ai.IsGK);
  const Vector3 box = gm().blueBox->transform().Position();
  PlaceBall({20, 0.2f, 0});  // loose, 25 m from Blue's goal
  {
    World::Scope scope(w());
    Place(bot, {box.x, 0, box.z + 4});
    ai.moveDir = Vector3(0, 0, 1);  // along the goal line, out of the box's side
    ai.CheckMovementTimer = 2.0f;
  }
  ASSERT_TRUE(net.StepUntil([&] { return bot.switchedStance; }, 30));
  net.StepSeconds(1.5);
  EXPECT_EQ(gm().curGKBLUE(), &bot);
  EXPECT_LT(Vector3::Distance(Flat(bot.transform().Position()), Flat(box)), 2.0f);
}

// With the ball, no opponent near and no pass wanted: the share of decisions that shoot.
TEST_F(BotMatch, TheShotChanceFollowsTheDistanceToTheAttackedGoal) {
  Start(1, 0);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  Player& bot = *ai.player;
  ai.passFreq = 0.0f;
  ai.dribbleFreq = 0.0f;
  const Vector3 goal = gm().inGoalRed->transform().Position();
  struct Case {
    float distance;
    float share;
  };
  // 0.7 up to 25 m; between, only when the drawn range of 25 … 35 m is longer; never beyond.
  for (const Case c : {Case{20.0f, 0.7f}, Case{30.0f, 0.35f}, Case{40.0f, 0.0f}}) {
    SCOPED_TRACE(c.distance);
    Place(bot, goal + Vector3(std::sqrt(c.distance * c.distance - goal.y * goal.y), -goal.y, 0));
    Give(bot);
    World::Scope scope(w());
    int shots = 0;
    constexpr int kDraws = 600;
    for (int i = 0; i < kDraws; ++i) {
      ai.shootCooldown = 0.0f;
      ai.shooting = false;
      ai.ActionDecision();
      shots += ai.shooting;
    }
    EXPECT_NEAR(static_cast<float>(shots) / kDraws, c.share, 0.06f);
  }
}

TEST_F(BotMatch, AShotIsHeldThenReleasedOnceAndNoOtherActionIsTakenMeanwhile) {
  Start(1, 3);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  Player& bot = *ai.player;
  Player& opponent = *bots()[1]->player;
  ai.dribbleFreq = 1.0f;
  ai.passFreq = 1.0f;
  const Vector3 goal = gm().inGoalRed->transform().Position();
  Place(bot, {goal.x + 15, 0, 0});
  Place(opponent, {goal.x + 13, 0, 1});  // close enough to dribble past
  Give(bot);
  World::Scope scope(w());
  ai.ShotInput();
  EXPECT_GE(ai.shootCooldown, 1.5f);
  EXPECT_LE(ai.shootCooldown, 2.0f);
  EXPECT_LE(std::fabs(ai.lookPos.z - goal.z), ai.shootAccuracyX);
  EXPECT_LE(ai.lookPos.y, goal.y);
  EXPECT_GE(ai.lookPos.y, goal.y - ai.shootAccuracyY);

  float held = 0.0f;
  int releases = 0;
  while (ai.shootCooldown > 0.0f) {
    GameplayInput& in = record(ai);
    in = GameplayInput{};
    ai.ActionDecision();
    ai.ShotStep(GameHarness::kFrame);
    EXPECT_FALSE(in.Shift || in.RightClickUp || in.RPress || in.SpaceHold || in.QHold || in.EHold || in.XHold);
    held += in.LeftClick ? GameHarness::kFrame : 0.0f;
    releases += in.LeftClickUp;
  }
  EXPECT_EQ(releases, 1);
  EXPECT_GE(held, 0.5f - 2 * GameHarness::kFrame);
  EXPECT_LE(held, 1.0f + GameHarness::kFrame);
  // Once the cooldown is over the bot acts again: with the opponent near, a dribble.
  record(ai) = GameplayInput{};
  ai.shootFreq = 0.0f;
  ai.ActionDecision();
  EXPECT_TRUE(record(ai).RightClickUp);
}

TEST_F(BotMatch, TheDesignatedKeeperPressesReturnOnlyWhenOpponentsLastHadTheBallNearItsGoal) {
  Start(1, 1);
  net.StepSeconds(5.0);
  AIBot& keeper = *bots()[0];
  Player& opponent = *bots()[1]->player;
  ASSERT_TRUE(keeper.IsGK);
  keeper.tackleFreq = 0.0f;
  struct Case {
    const char* what;
    Vector3 keeperAt, ballAt;
    bool isGK;
    Player* last;
    bool presses;
  };
  const Case cases[] = {
      {"far out, ball near, opponents last", {10, 0, 0}, {25, 0.2f, 5}, true, &opponent, true},
      {"a teammate last", {10, 0, 0}, {25, 0.2f, 5}, true, &me(), false},
      {"nobody last", {10, 0, 0}, {25, 0.2f, 5}, true, nullptr, false},
      {"ball 35 m or more away", {-10, 0, 0}, {10, 0.2f, 0}, true, &opponent, false},
      {"keeper within 15 m of goal", {35, 0, 0}, {25, 0.2f, 5}, true, &opponent, false},
      {"not the designated keeper", {10, 0, 0}, {25, 0.2f, 5}, false, &opponent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(*keeper.player, c.keeperAt);
    PlaceBall(c.ballAt);
    World::Scope scope(w());
    BallTestAccess::lastPossesedByClientSide(ball()) = c.last;
    keeper.IsGK = c.isGK;
    record(keeper) = GameplayInput{};
    keeper.shootCooldown = 0.0f;
    keeper.ActionDecision();
    EXPECT_EQ(record(keeper).RPress, c.presses);
  }
}

TEST_F(BotMatch, PassesFavourTheTeammateNearerTheAttackedGoalButReachBoth) {
  Start(2, 0);
  net.StepSeconds(5.0);
  AIBot& passer = *bots()[0];
  Player& near = me();
  Player& far = *bots()[1]->player;
  const Vector3 goal = gm().inGoalRed->transform().Position();
  Place(near, goal + Vector3(10, -goal.y, 0));
  Place(far, goal + Vector3(40, -goal.y, 0));
  Place(*passer.player, {0, 0, 10});
  World::Scope scope(w());
  const float wNear = 1.0f / (Vector3::Distance(near.transform().Position(), goal) + 1.0f);
  const float wFar = 1.0f / (Vector3::Distance(far.transform().Position(), goal) + 1.0f);
  int nearCount = 0;
  constexpr int kDraws = 3000;
  for (int i = 0; i < kDraws; ++i) nearCount += passer.PassTarget() == &near;
  EXPECT_NEAR(static_cast<float>(nearCount) / kDraws, wNear / (wNear + wFar), 0.03f);
  EXPECT_LT(nearCount, kDraws);

  // The pass presses Shift, aims the bot's camera at the receiver and names it for the kick.
  record(passer) = GameplayInput{};
  ASSERT_TRUE(passer.PassInput());
  EXPECT_TRUE(record(passer).Shift);
  EXPECT_FALSE(record(passer).QHold || record(passer).EHold);  // passes only lift or drive
  ASSERT_NE(passer.player->BotTargetPass, nullptr);
  EXPECT_EQ(passer.lookPos, passer.player->BotTargetPass->transform().Position());

  // Footballers without a team are nobody's teammates.
  near.TeamID = Team::None;
  far.TeamID = Team::None;
  EXPECT_EQ(passer.PassTarget(), nullptr);
  record(passer) = GameplayInput{};
  EXPECT_FALSE(passer.PassInput());
  EXPECT_FALSE(record(passer).Shift);
}

TEST_F(BotMatch, TheBotsCameraLooksAtLookPosAndItsShotsGoThatWay) {
  Start(1, 0);
  net.StepSeconds(5.0);
  AIBot& ai = *bots()[0];
  ai.lookPos = Vector3(-46, 1, 3);
  net.Step();
  const Transform& cam = ai.player->botCam->transform();
  ExpectNear(cam.Forward(), (ai.lookPos - cam.Position()).Normalized(), 1e-4f);
  EXPECT_EQ(ai.player->cam, ai.player->botCam);
  EXPECT_FALSE(ai.player->botCam->Enabled());  // never the main camera
}

TEST_F(BotMatch, AnimationStatesReachEveryBotInSinglePlayer) {
  Start(1, 1);
  net.StepSeconds(5.0);
  AIBot& ally = *bots()[0];
  AIBot& enemy = *bots()[1];
  World::Scope scope(w());
  Place(me(), {0, 0, 0});
  Place(*enemy.player, {3, 0, 0});
  Place(*ally.player, {-3, 0, 0});

  me().PlayAnimation("Skill_PerfectPass", 0.1f);
  EXPECT_EQ(ally.player->timers.PerfectPassTimer, 3.0f);
  EXPECT_EQ(enemy.player->timers.PerfectPassTimer, 3.0f);  // any team

  BallTestAccess::IFramesPossess(ball()) = 0.0f;
  me().PlayAnimation("OneTwo_Left", 0.1f);
  EXPECT_EQ(ally.player->timers.OneTwoTimer, 1.5f);
  EXPECT_EQ(ally.player->OneTwoInititor, &me());
  EXPECT_EQ(ball().IFramesPossess(), 0.5f);

  me().OneTwoInititor = ally.player;
  BallTestAccess::IFramesPossess(ball()) = 0.0f;
  ally.player->PlayAnimation("OneTwo_Right_E", 0.1f);
  EXPECT_EQ(me().timers.OneTwoTimer, 1.5f);
  EXPECT_EQ(me().OneTwoInititor, nullptr);
  EXPECT_EQ(ball().IFramesPossess(), 0.5f);

  // The nutmeg slows only opponents of the local footballer within 4 m of it.
  me().PlayAnimation("Skill_TechNutmeg", 0.1f);
  EXPECT_EQ(enemy.player->timers.GKTeleportMovementDebuff, 1.5f);
  EXPECT_LE(ally.player->timers.GKTeleportMovementDebuff, 0.0f);
  enemy.player->timers.GKTeleportMovementDebuff = 0.0f;
  Place(*enemy.player, {4.5f, 0, 0});
  me().PlayAnimation("Skill_TechNutmeg", 0.1f);
  EXPECT_EQ(enemy.player->timers.GKTeleportMovementDebuff, 0.0f);

  // Any other state changes nothing.
  ally.player->timers.PerfectPassTimer = 0.0f;
  me().PlayAnimation("Shoot", 0.1f);
  EXPECT_EQ(ally.player->timers.PerfectPassTimer, 0.0f);

  // Passes and charged shots hold footballers off the ball only when seen
  // from another peer: here the player's own, held ball stays open to all.
  ball().Rpc_ChangePossesorToAll(me().Object(), true);
  ASSERT_EQ(ball().curPossesor(), &me());
  for (const char* state : {"Pass_Inside", "Pass_Curl", "ShootCharge"}) {
    SCOPED_TRACE(state);
    for (float* grace : {&BallTestAccess::IFramesPossess(ball()), &BallTestAccess::IFramesShoot(ball()),
                         &BallTestAccess::IframesVolley(ball())})
      *grace = -3.0f;
    me().PlayAnimation(state, 0.1f);
    EXPECT_EQ(ball().IFramesPossess(), -3.0f);
    EXPECT_EQ(ball().IFramesShoot(), -3.0f);
    EXPECT_EQ(ball().IframesVolley(), -3.0f);
  }
}

// The autopilot: the same controller on an object of its own, driving the human.
TEST_F(BotMatch, OnAHumanTheControllerWritesTheCameraRelativeRecordAndAimsTheLookAngles) {
  Start(0, 0);
  net.StepSeconds(5.0);
  GameObject& pilot = w().CreateObject("Autopilot");
  AIBot& ai = pilot.AddComponent<AIBot>();
  ai.player = &me();
  ai.playerInput = me().playerInput;
  net.Step();
  EXPECT_FALSE(me().isBot);
  World::Scope scope(w());
  for (const float yaw : {0.0f, 90.0f, -135.0f}) {
    SCOPED_TRACE(yaw);
    record(ai).LookRotation = {0.0f, yaw};
    ai.moveDir = Vector3(1, 0, 0);
    ai.MoveOutput();
    me().ProcessInput(record(ai));
    ExpectNear(me().moveDirection, Vector3(1, 0, 0), 1e-4f);  // it runs where the controller meant
  }
  ai.lookPos = Vector3(-46, 0, 0);
  ai.AimCamera();
  const Vector2 look = record(ai).LookRotation;
  const Vector3 from = me().CameraHandle->Position();
  EXPECT_NEAR(look.y, std::atan2(ai.lookPos.x - from.x, ai.lookPos.z - from.z) * Mathf::Rad2Deg, 1e-3f);
  EXPECT_GE(look.x, PlayerInput::kMinPitch);
  EXPECT_LE(look.x, PlayerInput::kMaxPitch);
  EXPECT_GT(look.x, 0.0f);  // the camera is above the aim point: it looks down
  // It is no bot of the scene: animation states go past it.
  me().timers.PerfectPassTimer = 0.0f;
  me().PlayAnimation("Skill_PerfectPass", 0.1f);
  EXPECT_EQ(me().timers.PerfectPassTimer, 0.0f);
}

// The human's pass goes only to a teammate inside the aiming box in front
// of it: the autopilot must turn to a receiver behind it before it presses,
// or it plays a human that never passes.
TEST_F(BotMatch, TheAutopilotTurnsToAReceiverBehindItBeforeItPasses) {
  Start(1, 0);
  net.StepSeconds(5.0);
  Player& ally = *bots()[0]->player;
  GameObject& pilot = w().CreateObject("Autopilot");
  AIBot& ai = pilot.AddComponent<AIBot>();
  ai.player = &me();
  ai.playerInput = me().playerInput;
  ai.shootFreq = ai.dribbleFreq = ai.passFreq = ai.tackleFreq = 0.0f;  // no pass but the one asked for
  Place(me(), {0, 0, 0});
  me().moveController->SetLookRotation(0.0f, 90.0f);  // facing +x
  Place(ally, {-12, 0, 0});
  net.Step();
  Give(me());
  ball().IsPass = false;
  {
    World::Scope scope(w());
    ASSERT_FALSE(ai.InAimingBox(ally));
    ASSERT_TRUE(ai.PassInput());
    EXPECT_FALSE(record(ai).Shift);  // not yet: the receiver is behind
    EXPECT_EQ(ai.pendingPass, &ally);
  }
  const bool passed = net.StepUntil([&] { return ball().IsPass && ball().curPossesor() != &me(); }, 120);
  EXPECT_TRUE(passed);
  EXPECT_EQ(ai.pendingPass, nullptr);

  // A receiver that cannot be faced in time is given up on: nothing is pressed after that.
  net.StepSeconds(1.0);
  Give(me());
  Place(me(), {0, 0, 0});
  me().moveController->SetLookRotation(0.0f, 90.0f);
  Place(ally, {-12, 0, 0});
  World::Scope scope(w());
  ASSERT_TRUE(ai.PassInput());
  ASSERT_EQ(ai.pendingPass, &ally);
  ai.pendingPassTimer = 0.0f;
  record(ai) = GameplayInput{};
  ai.PendingPassStep(0.02f);
  EXPECT_EQ(ai.pendingPass, nullptr);
  EXPECT_FALSE(record(ai).Shift);
}

}  // namespace
}  // namespace soccer::gametest
