#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "SinglePlayerFootball.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/BallTestAccess.h"
#include "game/match/GKBox.h"
#include "game/player/GK.h"
#include "game/player/Goalkeeping.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// The single-player footballer standing in Blue's keeper area, so it holds
// Blue's goalkeeper slot and has taken up its stance.
class Keeper : public SinglePlayerFootball {
 protected:
  void SetUp() override {
    SinglePlayerFootball::SetUp();
    if (HasFatalFailure()) return;
    {
      World::Scope scope(net.world(0));
      me().RPC_Teleport({41, 0, 0}, {-41, 2, 0});
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).curGKBLUE() == &me() && me().switchedStance; }, 120));
    net.StepSeconds(1.0);  // the keeper's reach has grown to its stance size
  }

  Vector3 Look() { return me().moveController->Rotation() * Vector3(0, 0, 1); }
  // To the keeper's left as it faces L (x right, z forward): L turned -90° about up.
  Vector3 Left() {
    const Vector3 L = Look();
    return Vector3(-L.z, 0, L.x);
  }

  // A still, free ball at `at`, which nobody takes the ordinary way for a while.
  void BallAt(const Vector3& at, Player* last) {
    World::Scope scope(net.world(0));
    ball().CurPossessorNO = nullptr;
    ball().rb->SetKinematic(true);
    ball().rb->SetPosition(at);
    ball().rb->SetVelocity(Vector3::Zero());
    ball().transform().SetPosition(at);
    ball().vel = ball().curvel = ball().lastVelocity = Vector3::Zero();
    ball().lastPosition = at;  // a placed ball has not moved
    BallTestAccess::IFramesPossess(ball()) = 5.0f;
    BallTestAccess::IFramesShoot(ball()) = -1.0f;
    BallTestAccess::lastPossesedByClientSide(ball()) = last;
  }

  void ReadyToDive() {
    me().timers.GKCatchCooldown = me().timers.ActionTimer = -1.0f;
    me().timers.KickCooldownTimer = -1.0f;
  }

  void Press(const GameplayInput& in) {
    World::Scope scope(net.world(0));
    me().HandleGK(in);
  }
  static GameplayInput ShiftPress() {
    GameplayInput in;
    in.Shift = true;
    return in;
  }
  static GameplayInput RPress() {
    GameplayInput in;
    in.RPress = true;
    return in;
  }
  GKBox& blueBox() { return *net.gm(0).GKBlueScript; }
  GKBox& redBox() { return *net.gm(0).GKRedScript; }
};

TEST(DiveAnimation, SideAndHeightPickTheAnimationAndTheBorderPicksNone) {
  struct Case {
    float side;
    bool high;
    const char* animation;
  };
  const Case cases[] = {
      {0.0f, true, "SaveUp"},        {0.29f, false, "SaveMiddle"},   {-0.29f, true, "SaveUp"},
      {0.31f, true, "SaveRightUp"},  {1.0f, false, "SaveRightLow"},  {-0.31f, true, "SaveLeftUp"},
      {-1.0f, false, "SaveLeftLow"}, {0.3f, true, ""},               {-0.3f, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Goalkeeping::DiveAnimation(c.side, c.high), c.animation) << c.side;
}

TEST_F(Keeper, TheDiveAnimationAndVelocityFollowTheBallsSideAndHeight) {
  struct Case {
    float left, height;  // the ball 2 ahead, this far to the left, at this height
    const char* animation;
  };
  const Case cases[] = {
      {0.0f, 2.0f, "SaveMiddle"},  // exactly 2 is not high
      {0.0f, 2.5f, "SaveUp"},
      {1.5f, 0.3f, "SaveRightLow"},
      {1.5f, 2.6f, "SaveRightUp"},
      {-1.5f, 0.3f, "SaveLeftLow"},
      {-1.5f, 2.6f, "SaveLeftUp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    const Vector3 at = me().transform().Position();
    const Vector3 L = Look();
    Vector3 ballAt = at + L * 2.0f + Left() * c.left;
    ballAt.y = c.height;
    BallAt(ballAt, nullptr);
    ReadyToDive();
    me().BallNearby = false;  // out of reach: this is about the dive alone
    Press(ShiftPress());
    EXPECT_TRUE(me().anim->GetCurrentStateInfo(0).IsName(c.animation));
    const Vector3 n = (ballAt - at).Normalized();
    const Vector3 expected = n * (me().tuning.GKAutoDiveMultiplier * 1.5f);
    EXPECT_NEAR((me()._moveVelocity - expected).Magnitude(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(me().timers.GKCatchCooldown, 2.0f);
    EXPECT_FLOAT_EQ(me().timers.GKActionTimer, 1.0f);
    EXPECT_FLOAT_EQ(me().timers.GKJumpTimer, Goalkeeping::kNearSaveWindow);
    // The cooldown holds the next dive back.
    me().timers.GKJumpTimer = -1.0f;
    me().timers.ActionTimer = -1.0f;
    Press(ShiftPress());
    EXPECT_FLOAT_EQ(me().timers.GKJumpTimer, -1.0f);
    // Each dive carries the keeper forward: back to the middle of the area for the next.
    {
      World::Scope scope(net.world(0));
      me()._moveVelocity = Vector3::Zero();
      me().moveController->Teleport({41, 0, 0});
    }
    net.StepSeconds(0.3);
    ASSERT_TRUE(net.StepUntil([&] { return me().switchedStance; }, 30));
  }
}

TEST_F(Keeper, ADiveAtABallInReachCatchesItThroughEveryGraceTimerAndAsksAgainLater) {
  Player& striker = SpawnFootballer(Team::Red, {30, 0, 10});
  BallAt(me().transform().Position() + Look() * 1.0f + Vector3(0, 1, 0), &striker);
  ReadyToDive();
  net.Step(2);
  ASSERT_TRUE(me().BallNearby);
  const int before = me().score;
  BallTestAccess::IFramesPossess(ball()) = 5.0f;  // a grace no ordinary take gets through
  BallTestAccess::IFramesShoot(ball()) = 5.0f;
  Press(ShiftPress());
  EXPECT_EQ(ball().curPossesor(), &me());
  EXPECT_EQ(me().score, before + 300);
  EXPECT_NE(net.Events(0, "notice").back().find("SAVED +300"), std::string::npos);
  ASSERT_EQ(net.Events(0, "save").size(), 1u);
  EXPECT_NE(net.Events(0, "save")[0].find("\"near\":false"), std::string::npos);
  EXPECT_FLOAT_EQ(blueBox().stopGoalScoreGKNearSave, 0.5f);
  EXPECT_LT(redBox().stopGoalScoreGKNearSave, 0.5f);
  EXPECT_TRUE(me().IsInvoking("GKSAVEREQUEST"));

  // The keeper with the ball leaves its stance at the next tick.
  net.Step();
  EXPECT_FALSE(me().switchedStance);

  // Knocked loose between the repeats, the ball is caught again at 0.2, 0.5 and 0.7 s.
  for (const double at : {0.2, 0.5, 0.7}) {
    SCOPED_TRACE(at);
    {
      World::Scope scope(net.world(0));
      ball().CurPossessorNO = nullptr;
      BallTestAccess::IFramesPossess(ball()) = 5.0f;
    }
    ASSERT_TRUE(net.StepUntil([&] { return ball().curPossesor() == &me(); }, 25));
  }
  EXPECT_FALSE(me().IsInvoking("GKSAVEREQUEST"));
  EXPECT_EQ(net.Events(0, "save").size(), 1u);  // the repeats are no new saves
}

TEST_F(Keeper, OnlyABallLastHeldByAnOpponentIsCredited) {
  Player& mate = SpawnFootballer(Team::Blue, {30, 0, 10});
  Player& opponent = SpawnFootballer(Team::Red, {30, 0, -10});
  struct Case {
    Player* last;
    int credit;
  };
  for (const Case& c : {Case{nullptr, 0}, Case{&me(), 0}, Case{&mate, 0}, Case{&opponent, 100}}) {
    const int before = me().score;
    const size_t saves = net.Events(0, "save").size();
    World::Scope scope(net.world(0));
    BallTestAccess::lastPossesedByClientSide(ball()) = c.last;
    me().GKSAVENOTIF(true);
    EXPECT_EQ(me().score, before + c.credit);
    EXPECT_EQ(net.Events(0, "save").size(), saves + (c.credit ? 1u : 0u));
  }
  EXPECT_NE(net.Events(0, "notice").back().find("NEAR SAVE +100"), std::string::npos);
}

TEST_F(Keeper, ABallReachingTheKeeperWithinTheWindowIsDeflectedAndPausesTheGoal) {
  Player& striker = SpawnFootballer(Team::Red, {30, 0, 10});
  const Vector3 at = me().transform().Position();
  BallAt(at + Look() * 8.0f + Vector3(0, 0.5f, 0), &striker);
  ReadyToDive();
  net.Step(2);
  ASSERT_FALSE(me().BallNearby);
  Press(ShiftPress());
  ASSERT_GT(me().timers.GKJumpTimer, 0.0f);
  const size_t shots = net.Events(0, "shot").size();
  const int before = me().score;
  net.StepSeconds(0.1);
  BallAt(me().transform().Position() + Look() * 0.5f + Vector3(0, 1, 0), &striker);
  ASSERT_TRUE(net.StepUntil([&] { return net.Events(0, "shot").size() > shots; }, 5));

  EXPECT_LE(me().timers.GKJumpTimer, 0.0f);
  EXPECT_EQ(ball().curPossesor(), nullptr);
  EXPECT_GT(blueBox().stopGoalScoreGKNearSave, 0.4f);  // 0.5, less the steps since
  EXPECT_EQ(me().score, before + 100);
  ASSERT_EQ(net.Events(0, "save").size(), 1u);
  EXPECT_NE(net.Events(0, "save")[0].find("\"near\":true"), std::string::npos);
  // The deflection: along the camera, sideways at most 5, forwards half to all of the slide speed.
  const Vector3 v = ball().rb->Velocity();
  const Vector3 f = me().cam->transform().Forward();
  const Vector3 r = me().cam->transform().Right();
  const float S = me().tuning.SlideTackleBallSpeed;
  EXPECT_LE(std::fabs(Vector3::Dot(v, r)), 5.0f + 0.5f);
  EXPECT_GE(Vector3::Dot(v, f), 0.5f * S - 1.0f);
  EXPECT_LE(Vector3::Dot(v, f), S + 0.5f);
  EXPECT_FALSE(me().shotBall);  // a deflection is not the keeper's own kick

  // After the window a ball in reach is left alone.
  ReadyToDive();
  BallAt(at + Look() * 8.0f + Vector3(0, 0.5f, 0), &striker);
  net.Step(2);
  Press(ShiftPress());
  net.StepSeconds(0.35);
  const size_t later = net.Events(0, "shot").size();
  BallAt(me().transform().Position() + Look() * 0.5f + Vector3(0, 1, 0), &striker);
  net.Step(5);
  EXPECT_EQ(net.Events(0, "shot").size(), later);
}

TEST_F(Keeper, AKeeperWhoCaughtTheBallPassesItLikeAFieldPlayer) {
  Player& mate = SpawnFootballer(Team::Blue, me().transform().Position() + Look() * 8.0f);
  BallAt(me().transform().Position() + Look() * 1.0f + Vector3(0, 1, 0), nullptr);
  ReadyToDive();
  net.Step(2);
  Press(ShiftPress());
  ASSERT_EQ(ball().curPossesor(), &me());
  net.StepSeconds(1.1);  // the dive's action lock is over
  ASSERT_EQ(ball().curPossesor(), &me());
  EXPECT_FALSE(me().switchedStance);
  const size_t shots = net.Events(0, "shot").size();
  {
    World::Scope scope(net.world(0));
    me().ProcessInput(ShiftPress());
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.Events(0, "shot").size() > shots; }, 60));
  EXPECT_NE(net.Events(0, "shot").back().find("\"pass\":true"), std::string::npos);
  (void)mate;
}

TEST_F(Keeper, ReturnToGoalScattersAlongTheLineOnAThirtySecondCooldown) {
  GameObject& box = *net.gm(0).blueBox;
  std::set<int> spots;
  for (int i = 0; i < 6; ++i) {
    {
      World::Scope scope(net.world(0));
      me().transform().SetPosition({30, 0, 10});
      me().moveController->Teleport({30, 0, 10});
    }
    me().timers.GKReturnCooldown = -1.0f;
    Press(RPress());
    EXPECT_FLOAT_EQ(me().timers.GKReturnCooldown, 30.0f);
    EXPECT_FLOAT_EQ(me().timers.GKTeleportMovementDebuff, 1.0f);
    const Vector3 to = me().posTemp;
    EXPECT_FLOAT_EQ(to.x, box.transform().Position().x);
    EXPECT_FLOAT_EQ(to.y, box.transform().Position().y - 2.0f);
    EXPECT_LE(std::fabs(to.z - box.transform().Position().z), 3.0f);
    EXPECT_EQ(me().lookTemp, net.gm(0).redBox->transform().Position());
    spots.insert(static_cast<int>(std::lround(to.z * 100.0f)));
    net.Step();
    EXPECT_NEAR(me().transform().Position().x, to.x, 0.05f);
    EXPECT_NEAR(me().transform().Position().z, to.z, 0.05f);
    // Pressed again within the cooldown: nothing.
    me().posTemp = Vector3::Zero();
    Press(RPress());
    EXPECT_EQ(me().posTemp, Vector3::Zero());
  }
  EXPECT_GT(spots.size(), 3u);  // scattered, not one spot
}

TEST_F(Keeper, ReturnToGoalNeedsNoKeeperSlotButNeverWorksWithTheBall) {
  Player& field = SpawnFootballer(Team::Red, {0, 0, 10});
  field.timers.GKReturnCooldown = -1.0f;
  {
    World::Scope scope(net.world(0));
    field.HandleGK(RPress());
  }
  EXPECT_FALSE(field.switchedStance);
  EXPECT_FLOAT_EQ(field.posTemp.x, net.gm(0).redBox->transform().Position().x);

  BallAt(me().transform().Position() + Look() * 0.5f, nullptr);
  {
    World::Scope scope(net.world(0));
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  me().timers.GKReturnCooldown = -1.0f;
  me().posTemp = Vector3::Zero();
  Press(RPress());
  EXPECT_EQ(me().posTemp, Vector3::Zero());
  EXPECT_FLOAT_EQ(me().timers.GKReturnCooldown, -1.0f);
}

// Both keeper areas carry a marker that fades as the camera comes near: its
// reference point is held at a fixed distance from the camera here.
TEST_F(Keeper, TheKeeperAreaMarkersFadeWithTheCamerasDistance) {
  World& w = net.world(0);
  const std::vector<GK*> markers = w.FindObjectsOfType<GK>();
  // Each area is painted as four lines round it, not a patch over the grass.
  ASSERT_EQ(markers.size(), 8u);
  for (GK* marker : markers) {
    ASSERT_NE(marker->cam, nullptr);
    ASSERT_NE(marker->mat, nullptr);
    EXPECT_EQ(marker->mat, &marker->GetComponent<MeshRenderer>()->material);
    const Vector3 size = marker->transform().LocalScale();
    EXPECT_LT(std::min(size.x, size.z), 0.3f) << marker->gameObject().Name();
    EXPECT_EQ(marker->refPos, &marker->transform().Parent()->gameObject().transform());
  }
  GK& marker = *markers[0];
  GameObject& probe = w.CreateObject("Probe", &marker.cam->transform());
  marker.refPos = &probe.transform();
  for (const float distance : {0.0f, 4.0f, 10.0f, 25.0f}) {
    probe.transform().SetLocalPosition({0, 0, distance});
    net.Step();
    const float expected = std::min(distance / 10.0f, 1.0f);
    EXPECT_NEAR(marker.mat->GetColor(GK::kTintColor).a, expected, 1e-3f) << distance;
    EXPECT_NEAR(marker.mat->color.a, expected, 1e-3f) << distance;
  }
  const Color tint = marker.mat->GetColor(GK::kTintColor);
  EXPECT_GT(tint.r + tint.g + tint.b, 0.5f);  // the colour itself stays
}

}  // namespace
}  // namespace soccer::gametest
