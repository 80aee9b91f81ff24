/*
 * Drives a camera shaker by hand-fed time steps and checks its offsets against the fade envelope
 * worked out from the same times. The fixture gives each test a fresh world with one camera object
 * carrying the shaker. Two tests call Advance directly and read the offsets; the last goes through
 * World::Step, which also applies the offset to the camera's transform.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/CameraShaker.h"
#include "engine/core/World.h"

namespace soccer {
namespace {

struct ShakeFixture : ::testing::Test {
  World world;
  GameObject& cam = world.CreateObject("cam");
  CameraShaker& shaker = cam.AddComponent<CameraShaker>();
};

TEST_F(ShakeFixture, EnvelopeRisesPeaksFallsAndEnds) {
  shaker.Advance(0.1f);
  EXPECT_EQ(shaker.PositionOffset(), Vector3::Zero());

  const CameraShakeInstance& s = shaker.ShakeOnce(2.0f, 10.0f, 0.2f, 0.5f);
  EXPECT_FLOAT_EQ(s.Envelope(), 0.0f);  // nothing before it has begun
  struct Step {
    float dt, envelope;
  };
  // Fade-in 0.2 s, then fade-out 0.5 s.
  const Step steps[] = {{0.05f, 0.25f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.25f, 0.5f}, {0.2f, 0.1f}};
  float moved = 0.0f;
  for (const Step& st : steps) {
    const Vector3 before = shaker.PositionOffset();
    shaker.Advance(st.dt);
    ASSERT_EQ(shaker.Shakes().size(), 1u);
    // Elapsed times are 0.05, 0.1, 0.2, 0.45 and 0.65 s. At 0.45 s half of the 0.5 s fade-out has
    // passed, hence 0.5; at 0.65 s a tenth is left.
    EXPECT_NEAR(shaker.Shakes()[0].Envelope(), st.envelope, 1e-4f);
    // Noise is within ±0.5 per axis, scaled by magnitude, envelope and influence.
    const float bound = 2.0f * 0.5f * st.envelope * 0.15f + 1e-5f;
    const Vector3 p = shaker.PositionOffset();
    EXPECT_LE(std::fabs(p.x), bound);
    EXPECT_LE(std::fabs(p.y), bound);
    // Dividing by 0.15 takes the position influence back out, so the limit at the peak is about 1.
    EXPECT_LE(std::fabs(shaker.RotationOffset().z), bound / 0.15f);
    moved += (p - before).Magnitude();
  }
  // Offsets stuck at zero would pass the bounds above, so real movement is required too.
  EXPECT_GT(moved, 0.01f);
  shaker.Advance(0.06f);  // 0.71 s: faded out and dropped
  EXPECT_TRUE(shaker.Shakes().empty());
  EXPECT_EQ(shaker.PositionOffset(), Vector3::Zero());
  EXPECT_EQ(shaker.RotationOffset(), Vector3::Zero());
}

TEST_F(ShakeFixture, ShakesAddUpAndEachEndsOnItsOwn) {
  shaker.ShakeOnce(1.0f, 15.0f, 0.0f, 0.3f);
  shaker.ShakeOnce(3.0f, 20.0f, 0.0f, 1.0f);
  shaker.Advance(0.1f);
  ASSERT_EQ(shaker.Shakes().size(), 2u);
  const Vector3 sum = shaker.Shakes()[0].PositionOffset() + shaker.Shakes()[1].PositionOffset();
  EXPECT_TRUE(Vector3::Approximately(shaker.PositionOffset(), sum, 1e-6f));
  EXPECT_FALSE(Vector3::Approximately(shaker.Shakes()[0].PositionOffset() * 3.0f,
                                      shaker.Shakes()[1].PositionOffset(), 1e-4f));  // their noises differ
  // 0.35 s in total: past the first shake's 0.3 s, well inside the second's 1 s.
  shaker.Advance(0.25f);
  ASSERT_EQ(shaker.Shakes().size(), 1u);
  EXPECT_TRUE(Vector3::Approximately(shaker.PositionOffset(), shaker.Shakes()[0].PositionOffset(), 1e-6f));
}

TEST_F(ShakeFixture, OffsetRidesOnTheRigsPoseAndLeavesNoTrace) {
  cam.transform().SetLocalPosition({0, 1.5f, -4});
  shaker.ShakeOnce(2.0f, 10.0f, 0.0f, 0.5f);
  world.Step(0.1f);
  EXPECT_TRUE(Vector3::Approximately(cam.transform().LocalPosition(), Vector3{0, 1.5f, -4} + shaker.PositionOffset(), 1e-5f));
  EXPECT_GT(shaker.PositionOffset().Magnitude(), 0.0f);
  // The rig moves the camera mid-shake; that move is kept.
  cam.transform().SetLocalPosition(cam.transform().LocalPosition() + Vector3{1, 0, 0});
  // 1.1 s in total outlasts the 0.5 s shake. The rig's move was added to a position that already
  // held an offset, so that offset has to come out again to land on x = 1 exactly.
  world.StepFrames(10, 0.1f);
  EXPECT_TRUE(Vector3::Approximately(cam.transform().LocalPosition(), {1, 1.5f, -4}, 1e-5f));
  EXPECT_LT(Quaternion::Angle(cam.transform().LocalRotation(), Quaternion::Identity()), 0.01f);
}

}  // namespace
}  // namespace soccer
