/*
 * Steps particles and trails through fixed frames and checks counts, positions and looks against
 * values worked out by hand. The particle tests set the public fields first, then start the system
 * with Play, or add particles with Emit. They advance it either through the World or directly with
 * Simulate. The trail test moves one object between frames and watches which recorded points
 * remain.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"

namespace soccer {
namespace {

struct ParticleFixture : ::testing::Test {
  World world;
  GameObject& go = world.CreateObject("fx");
  ParticleSystem& fx = go.AddComponent<ParticleSystem>();
};

TEST_F(ParticleFixture, BurstParticlesMoveAndExpire) {
  fx.looping = false;
  fx.duration = 0.2f;
  // With no steady rate, the particles counted below can only come from the burst.
  fx.rateOverTime = 0.0f;
  fx.bursts = {{0.0f, 10}};
  fx.startLifetime = 0.5f;
  fx.startSpeed = 4.0f;
  // A point shape adds no spread, so each velocity is exactly the forward direction times the
  // start speed.
  fx.shape = ParticleSystem::Shape::Point;
  go.transform().SetPosition({1, 0, 0});
  fx.Play();
  world.Step(0.1f);
  ASSERT_EQ(fx.ParticleCount(), 10u);
  for (const Particle& p : fx.Particles()) {
    // Particles born in a frame do not move in that same frame; they are still at the emitter, at
    // x = 1.
    EXPECT_TRUE(Vector3::Approximately(p.position, {1, 0, 0}));
    EXPECT_TRUE(Vector3::Approximately(p.velocity, {0, 0, 4}));  // along the object's forward
  }
  world.Step(0.1f);
  // One frame of movement: 4 units a second * 0.1 s = 0.4 along z.
  EXPECT_TRUE(Vector3::Approximately(fx.Particles()[0].position, {1, 0, 0.4f}, 1e-4f));
  EXPECT_TRUE(fx.IsPlaying());
  EXPECT_FALSE(fx.IsEmitting());  // the 0.2 s cycle is over, no second burst
  // These frames bring the clock to 0.7 s, past the 0.5 s lifetime.
  world.StepFrames(5, 0.1f);
  EXPECT_EQ(fx.ParticleCount(), 0u);
  EXPECT_FALSE(fx.IsPlaying());  // a finished one-shot with no particles has stopped
}

TEST_F(ParticleFixture, RateEmitsOverTimeAndLoopsRepeatBursts) {
  fx.rateOverTime = 20.0f;
  fx.bursts = {{0.5f, 3}};
  // Far longer than the 2 s that are run, so no particle expires and the live count equals the
  // number emitted.
  fx.startLifetime = 10.0f;
  fx.duration = 1.0f;
  fx.Play();
  world.StepFrames(100, 0.02f);  // two cycles: 2 × (20 from the rate + a burst of 3)
  const size_t emitted = fx.ParticleCount();
  // One particle of slack, since rounding in the summed frame times can move an emission across
  // the last frame.
  EXPECT_NEAR(static_cast<double>(emitted), 46.0, 1.0);
  // A plain Stop ends emission and leaves the living particles to age. Passing true, as below,
  // removes them at once.
  fx.Stop();
  EXPECT_FALSE(fx.IsPlaying());
  world.Step(0.5f);
  EXPECT_EQ(fx.ParticleCount(), emitted);  // no more emitted; the living stay
  fx.Stop(true);
  EXPECT_EQ(fx.ParticleCount(), 0u);
}

TEST_F(ParticleFixture, HandEmissionWorksWithEmissionOffAndKeepsItsRotation) {
  fx.emissionEnabled = false;
  // At this rate the 0.1 s frame would have given about 5 particles, so a count of zero shows that
  // the switch works.
  fx.rateOverTime = 50.0f;
  fx.maxParticles = 3;
  fx.Play();
  world.Step(0.1f);
  EXPECT_EQ(fx.ParticleCount(), 0u);
  ParticleEmitParams ring;
  ring.rotation3D = Vector3{90, 45, 0};
  ring.startSize = 2.0f;
  fx.Emit(ring, 5);  // capped at maxParticles
  ASSERT_EQ(fx.ParticleCount(), 3u);
  EXPECT_EQ(fx.Particles()[0].rotation3D, (Vector3{90, 45, 0}));
  EXPECT_FLOAT_EQ(fx.Particles()[0].size, 2.0f);
}

TEST_F(ParticleFixture, GravitySizeAndColourOverLifetime) {
  fx.startSpeed = 0.0f;
  fx.startLifetime = 1.0f;
  fx.gravityModifier = 1.0f;
  fx.endSizeMultiplier = 0.0f;
  fx.colorOverLifetime = true;
  fx.startColor = Color::White();
  fx.endColor = Color::Clear();
  fx.Emit(1);
  // Neither Play nor a World frame is needed: Simulate ages the hand-emitted particle by half of
  // its 1 s life.
  fx.Simulate(0.5f);
  const Particle& p = fx.Particles()[0];
  // Speed gained is gravity times time: -9.81 * 0.5 = -4.905.
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
  // The size runs from startSize down to zero over the life, so it is half at the midpoint; alpha
  // runs from 1 to 0 in the same way.
  EXPECT_NEAR(p.size, fx.Particles()[0].startSize * 0.5f, 1e-5f);
  EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
}

TEST(TrailRenderer, KeepsRecentPointsAndEmptiesAtTimeZero) {
  World world;
  GameObject& ball = world.CreateObject("ball");
  TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
  // Chosen between two multiples of the 0.05 s frame, so rounding cannot decide whether a point is
  // kept. At the end the ages 0 to 0.20 s survive, which are the points at x = 5 to 9.
  trail.time = 0.22f;
  for (int i = 0; i < 10; ++i) {
    ball.transform().SetPosition({static_cast<float>(i), 0, 0});
    world.Step(0.05f);
  }
  // Points recorded at 0.00 … 0.45 s; those older than 0.22 s are gone.
  ASSERT_EQ(trail.Points().size(), 5u);
  EXPECT_EQ(trail.Points().front().position, (Vector3{5, 0, 0}));
  EXPECT_EQ(trail.Points().back().position, (Vector3{9, 0, 0}));

  // Standing still adds nothing new.
  world.Step(0.05f);
  EXPECT_EQ(trail.Points().back().position, (Vector3{9, 0, 0}));
  // Not emitting: the old points run out and none come.
  trail.emitting = false;
  ball.transform().SetPosition({20, 0, 0});
  // Six frames are 0.3 s, longer than the 0.22 s a point is kept.
  world.StepFrames(6, 0.05f);
  EXPECT_TRUE(trail.Points().empty());
  trail.emitting = true;
  world.StepFrames(3, 0.05f);
  // Three frames at one spot leave a single point, as a point is added only when the object has
  // moved.
  EXPECT_EQ(trail.Points().size(), 1u);
  trail.time = 0.0f;
  world.Step(0.05f);
  EXPECT_TRUE(trail.Points().empty());
  EXPECT_FLOAT_EQ(trail.WidthAt(0.5f), 0.1f);
}

}  // namespace
}  // namespace soccer
