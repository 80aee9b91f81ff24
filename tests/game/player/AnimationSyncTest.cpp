#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

// Two peers; peer 0's footballer A animates, peer 1 (whose own footballer
// is B) receives the index and reacts.
class AnimationSync : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "anims"));
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) && net.FootballerOf(1, 0); }));
  }
  void Teams(Team a, Team b) {
    net.local(0).TeamID = a;
    net.local(1).TeamID = b;
    ASSERT_TRUE(net.StepUntil([&] { return A().TeamID == a && net.FootballerOf(1, 0)->TeamID == b; }));
  }
  Player& A() { return *net.FootballerOf(0, 1); }  // as peer 1 sees it
  Player& B() { return net.local(1); }
  Ball& ball() { return net.ball(1); }
  void Play(const char* state) {
    World::Scope scope(net.world(0));
    net.local(0).PlayAnimation(state, 0.3f);
  }
  void Send(uint8_t index) {
    World::Scope scope(net.world(0));
    net.local(0).RPC_SyncAnim(index);
  }
  void ResetTimers() {
    for (float* grace : {&BallTestAccess::IFramesPossess(ball()), &BallTestAccess::IFramesShoot(ball()),
                         &BallTestAccess::IframesVolley(ball())})
      *grace = -9.0f;
    B().timers.PerfectPassTimer = B().timers.OneTwoTimer = B().timers.GKTeleportMovementDebuff = -9.0f;
    B().OneTwoInititor = nullptr;
  }
  // Steps until A's animator on peer 1 fades towards `state`.
  bool Arrives(const std::string& state) {
    return net.StepUntil([&] { return A().anim->GetNextStateInfo(0).name == state; }, 120);
  }

  GameHarness net;
};

TEST_F(AnimationSync, RemoteFadesTakeAFixedTimeWhateverTheSenderUsed) {
  struct Case {
    const char* state;
    float seconds;
  };
  for (const Case c : {Case{"ShiftL", 0.05f}, Case{"ShiftR", 0.05f}, Case{"Slide", 0.1f}, Case{"StepLeft", 0.1f}}) {
    SCOPED_TRACE(c.state);
    Play(c.state);
    ASSERT_TRUE(Arrives(c.state));
    // One frame of the fade has run on peer 1.
    EXPECT_NEAR(A().anim->GetNextStateWeight(0), GameHarness::kFrame / c.seconds, 0.02f);
    net.StepSeconds(0.3);
  }
}

TEST_F(AnimationSync, TheReactionTableSetsTheGraceAndSkillTimers) {
  struct Case {
    const char* state;
    bool sameTeam;
    float volley, possess, shoot;  // the ball's timers after; -9 is untouched
    float perfectPass, oneTwo;     // the receiver's own footballer
    bool initiator;
  };
  const Case cases[] = {
      {"Pass_Curl", false, 1, 0.5f, 0.5f, -9, -9, false},
      {"Pass_Inside", false, 1, 0.5f, 0.5f, -9, -9, false},
      {"Pass_Curl", true, -9, 0.5f, 0.5f, -9, -9, false},
      {"ShootCharge", false, -9, -9, -9, -9, -9, false},  // A does not hold the ball
      {"Skill_PerfectPass", true, -9, -9, -9, 3, -9, false},
      {"Skill_PerfectPass", false, -9, -9, -9, -9, -9, false},
      // The receiver's running one-two opens the ball to it: its upkeep holds both graces at -1.
      {"OneTwo_Left", true, -1, -1, -9, -9, 2, true},
      {"OneTwo_Right_E", true, -1, -1, -9, -9, 2, false},
      {"OneTwo_Right", false, -9, 2, -9, -9, -9, false},
      {"OneTwo_Left_E", false, -9, 2, -9, -9, -9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << (c.sameTeam ? " by a teammate" : " by an opponent"));
    Teams(Team::Blue, c.sameTeam ? Team::Blue : Team::Red);
    net.StepSeconds(0.3);
    ResetTimers();
    Play(c.state);
    ASSERT_TRUE(Arrives(c.state));
    // The ball's timers too run down by the ticks since (each footballer's possession upkeep).
    EXPECT_NEAR(ball().IframesVolley(), c.volley, 0.1f);
    EXPECT_NEAR(ball().IFramesPossess(), c.possess, 0.1f);
    EXPECT_NEAR(ball().IFramesShoot(), c.shoot, 0.1f);
    // The footballer's own timers have run down by the frame since.
    EXPECT_NEAR(B().timers.PerfectPassTimer, c.perfectPass, 0.1f);
    EXPECT_NEAR(B().timers.OneTwoTimer, c.oneTwo, 0.1f);
    EXPECT_EQ(B().OneTwoInititor, c.initiator ? &A() : nullptr);
  }
}

TEST_F(AnimationSync, AChargeOfTheBallHolderHoldsBackShotsElsewhere) {
  {
    World::Scope scope(net.world(0));
    net.ball(0).Rpc_ChangePossesorToAll(net.local(0).Object(), true);
  }
  ASSERT_TRUE(net.StepUntil([&] { return ball().curPossesor() == &A(); }));
  ResetTimers();
  Play("ShootCharge");
  ASSERT_TRUE(Arrives("ShootCharge"));
  EXPECT_NEAR(ball().IFramesShoot(), 1.0f, 0.1f);
  EXPECT_EQ(ball().IFramesPossess(), 1.0f);  // held at 1 by the upkeep while another footballer has it
}

TEST_F(AnimationSync, ANutmegSlowsOnlyAnOpponentWithinFourMetres) {
  Teams(Team::Blue, Team::Red);
  const Vector3 a = A().transform().Position();
  for (const float distance : {3.9f, 4.0f}) {
    SCOPED_TRACE(distance);
    B().moveController->Teleport(a + Vector3(distance, 0, 0));
    ResetTimers();
    Play("Skill_TechNutmeg");
    ASSERT_TRUE(Arrives("Skill_TechNutmeg"));
    EXPECT_NEAR(B().timers.GKTeleportMovementDebuff, distance < 4.0f ? 2.0f : -9.0f, 0.1f);
    net.StepSeconds(0.3);
  }
}

TEST_F(AnimationSync, IndicesOutsideTheTableDoNothing) {
  Teams(Team::Blue, Team::Red);
  const size_t size = net.gm(1).animationIndex.allAnimNames.size();
  for (const size_t index : {size_t{200}, size}) {
    SCOPED_TRACE(index);
    ResetTimers();
    const std::string before(A().anim->GetCurrentStateInfo(0).name);
    Send(static_cast<uint8_t>(index));
    net.StepSeconds(0.3);
    EXPECT_EQ(A().anim->GetCurrentStateInfo(0).name, before);
    EXPECT_FALSE(A().anim->IsInTransition(0));
    EXPECT_LE(ball().IFramesPossess(), -9.0f);  // only run down since
  }
  // A name that is not in the table plays on its owner and goes out as 200.
  EXPECT_EQ(net.gm(0).FindAnimationIndex("NoSuchState"), AnimationIndex::kNotInTable);
  EXPECT_EQ(net.gm(0).FindAnimationIndex("NormalMovement"), 0);
}

}  // namespace
}  // namespace soccer::gametest
