#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "game/GameHarness.h"
#include "game/player/PlayerCamera.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

TEST(PlayerCameraMarker, LeadsByVelocityTimesPingCappedAndNeverVertically) {
  const Vector3 at(1.0f, 0.5f, 2.0f);
  const Vector3 velocity(4.0f, 9.0f, -2.0f);
  struct Case {
    float ping, multiplier;
    Vector3 expected;
  };
  const Case cases[] = {
      {50.0f, 2.0f, at + Vector3(4.0f * 0.05f * 2.0f, 0.0f, -2.0f * 0.05f * 2.0f)},
      {100.0f, 1.0f, at + Vector3(0.4f, 0.0f, -0.2f)},
      {450.0f, 1.0f, at + Vector3(0.4f, 0.0f, -0.2f)},  // capped at 100 ms
      {-30.0f, 1.0f, at},                               // a nonsense ping leads nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ping);
    const Vector3 got = PlayerCamera::MarkerTarget(at, velocity, c.ping, c.multiplier);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
    EXPECT_FLOAT_EQ(got.y, at.y);
    EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
  }
}

// Two peers: peer 1 draws peer 0's footballer with its marker, a ping of 400 ms.
TEST(PlayerCameraMarker, ARemoteFootballersMarkerSettlesOnItsCappedLead) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "marker"));
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) != nullptr; }));
  Player& remote = *net.FootballerOf(0, 1);
  net.local(0).playerPing = 400;
  ASSERT_TRUE(net.StepUntil([&] { return remote.playerPing.Get() == 400; }));
  remote.MultiplierPrediction = 3.0f;
  // Start the marker well off, so only the glide can bring it back.
  remote.GetComponent<PlayerCamera>()->LerpedPos = remote.transform().Position() + Vector3(8.0f, 0.0f, -6.0f);
  remote.ClientPrediction->SetPosition(remote.transform().Position() + Vector3(8.0f, 0.0f, -6.0f));
  net.StepSeconds(2.0);  // the marker glides to where the lead puts it
  const Vector3 target = PlayerCamera::MarkerTarget(
      remote.transform().Position(), remote.moveController->RealVelocity(), 400.0f, remote.MultiplierPrediction);
  const Vector3 marker = remote.ClientPrediction->Position();
  EXPECT_NEAR(marker.x, target.x, 0.01f);
  EXPECT_NEAR(marker.z, target.z, 0.01f);
  EXPECT_NEAR(marker.y, target.y, 0.01f);
}

// A single-player match: the owner's camera.
class PlayerCameraView : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddPeer(ArenaScenes::kSinglePlayerArena);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    ASSERT_NE(net.local(0).cam, nullptr);
  }
  float SettledFov(bool awareness, bool sprint) {
    Player& me = net.local(0);
    me.abilities = awareness ? AbilityFlags::Awareness : AbilityFlags::None;
    // The footballer's own tick counts sprint down; hold it for the frames.
    for (int f = 0; f < 240; ++f) {
      me.isSprint = sprint ? 1.0f : 0.0f;
      net.Step();
    }
    return me.cam->fieldOfView;
  }
  GameHarness net;
};

TEST_F(PlayerCameraView, AwarenessWidensTheViewAndSprintingWidensItMore) {
  EXPECT_NEAR(SettledFov(false, false), 55.0f, 0.05f);
  EXPECT_NEAR(SettledFov(true, false), 65.0f, 0.05f);
  EXPECT_NEAR(SettledFov(false, true), 55.0f * 1.1f, 0.05f);
  EXPECT_NEAR(SettledFov(true, true), 65.0f * 1.1f, 0.05f);
}

// A skill's clip flies the rig's skill camera around the footballer; the
// view blends onto it, takes its field of view, and blends back after.
void ExpectTheSkillViewRidesTheSkillClipsCameraAndComesBack(GameHarness& net) {
  Player& me = net.local(0);
  PlayerCamera& rig = *me.GetComponent<PlayerCamera>();
  ASSERT_NE(rig.skillCamera, nullptr);
  ASSERT_EQ(rig.skillCamera->gameObject().Name(), PlayerCamera::kSkillCameraBone);
  ASSERT_TRUE(me.anim->HasState(0, "Skill_PowerShot"));
  const Vector3 rest = rig.skillCamera->LocalPosition();

  me.IsUsingSkill = true;
  me.anim->Play("Skill_PowerShot", 0, 0.0f);
  net.StepSeconds(0.6);
  // The clip has moved the camera well away from its rest point ...
  EXPECT_GT((rig.skillCamera->LocalPosition() - rest).Magnitude(), 1.0f);
  // ... and the view is on it, frame for frame, with the skill view's field of view.
  EXPECT_LT((me.camHolder->Position() - rig.skillCamera->Position()).Magnitude(), 1e-3f);
  EXPECT_GT(std::fabs(Quaternion::Dot(me.camHolder->Rotation(), rig.skillCamera->Rotation())), 0.9999f);
  EXPECT_NEAR(me.cam->fieldOfView, PlayerCamera::kSkillFieldOfView, 0.01f);

  me.IsUsingSkill = false;
  net.StepSeconds(1.5);
  // Back on the play view's handle, risen as the play view does for a ball in reach.
  const Vector3 rise(0.0f, rig.ballLift, 0.0f);
  EXPECT_LT((me.camHolder->Position() - (me.CameraHandle->Position() + rise)).Magnitude(), 1e-3f);
  EXPECT_NEAR(me.cam->fieldOfView, PlayerCamera::kBaseFieldOfView, 0.05f);
}

TEST_F(PlayerCameraView, TheSkillViewRidesTheSkillClipsCameraAndComesBack) {
  ExpectTheSkillViewRidesTheSkillClipsCameraAndComesBack(net);
}

// Where nothing is drawn the camera still steers play, so its bone is still posed.
TEST(PlayerCameraViewUndrawn, TheSkillViewRidesTheSkillClipsCameraAndComesBack) {
  GameHarness net;
  net.drawn = false;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  ExpectTheSkillViewRidesTheSkillClipsCameraAndComesBack(net);
}

// A footballer straight ahead of the end pose is seen from the pose itself;
// one off to the side slides the view along the pose's right axis to it.
TEST_F(PlayerCameraView, TheEndOfMatchViewTakesTheEndCameraPose) {
  Player& me = net.local(0);
  ASSERT_NE(net.gm(0).GameEndCamPos, nullptr);
  const Transform& pose = *net.gm(0).GameEndCamPos;
  Vector3 ahead = pose.Position() + pose.Forward() * 9.0f;
  ahead.y = 0.0f;
  for (const float aside : {0.0f, 2.0f}) {
    SCOPED_TRACE(aside);
    {
      World::Scope scope(net.world(0));
      me.RPC_TeleportGameEnd(ahead + pose.Right() * aside, {});
    }
    net.Step(3);
    EXPECT_FLOAT_EQ(me.cam->fieldOfView, PlayerCamera::kEndFieldOfView);
    const Vector3 d = me.camHolder->Position() - (pose.Position() + pose.Right() * aside);
    EXPECT_LT(d.Magnitude(), 1e-3f);
  }
}

}  // namespace
}  // namespace soccer::gametest
