/*
 * Simulates one particle effect: particles start by rate, by burst or by hand, and move until
 * their lifetime ends. Update passes the frame time to Simulate, which ages and moves the live
 * particles, removes the spent ones and then emits for the time covered. Emission goes through
 * Spawn, which enforces maxParticles and draws the start values. The cycle state is separate from
 * the particle list, so particles keep moving after emission stops, as long as Simulate is called.
 */
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

namespace {

constexpr float kGravity = 9.81f;
// However long a frame, a rate cannot flood the system in one go.
constexpr int kMaxEmitPerFrame = 1000;

float Sane(float v, float fallback = 0.0f) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void ParticleSystem::Awake() {
  // Its own generator: effects are presentation and must not shift the
  // World's sequence of draws, which the game relies on being reproducible.
  random_.Seed(world().settings().seed * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(gameObject().Id()) << 1));
}

void ParticleSystem::Start() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(world().time().deltaTime); }

void ParticleSystem::Play() {
  // A call in the middle of a run changes nothing. A finished one-shot whose particles still live
  // is restarted, and those particles are kept.
  if (playing_ && !cycleDone_) return;
  playing_ = true;
  cycleDone_ = false;
  time_ = 0.0f;
  emitCarry_ = 0.0f;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

bool ParticleSystem::IsEmitting() const { return playing_ && !cycleDone_ && emissionEnabled; }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < std::clamp(count, 0, kMaxEmitPerFrame); ++i) Spawn(nullptr);
}

void ParticleSystem::Emit(const ParticleEmitParams& params, int count) {
  for (int i = 0; i < std::clamp(count, 0, kMaxEmitPerFrame); ++i) Spawn(&params);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == Space::World ? p.position : transform().TransformPoint(p.position);
}

void ParticleSystem::Spawn(const ParticleEmitParams* params) {
  // At the limit the new particle is dropped; no older one is removed to make room.
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
  Vector3 localPosition;
  Vector3 direction = Vector3::Forward();
  switch (shape) {
    case Shape::Point:
      break;
    case Shape::Cone: {
      // Uniform over the cone's cap of directions, from a disc at its base.
      const float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad);
      // Equal steps of the cosine cover equal areas of a sphere, so drawing the cosine evenly
      // keeps directions from bunching at the axis. For a 25 degree angle it lies between about
      // 0.906 and 1.
      const float cosTheta = Mathf::LerpUnclamped(1.0f, cosMax, random_.Value());
      const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
      const float phi = random_.Range(0.0f, 2.0f * Mathf::PI);
      direction = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
      const Vector2 disc = random_.InsideUnitCircle() * std::max(0.0f, shapeRadius);
      localPosition = {disc.x, disc.y, 0.0f};
      break;
    }
    case Shape::Sphere:
      direction = random_.OnUnitSphere();
      // Position and direction share one vector, so particles fly straight out from the centre.
      localPosition = direction * (std::max(0.0f, shapeRadius) * random_.Value());
      break;
  }
  const float speed = random_.Range(startSpeed.min, startSpeed.max);
  Particle p;
  if (simulationSpace == Space::World) {
    // In world space the transform is applied once, at birth, so moving the object later leaves
    // this particle alone. In local space WorldPosition applies it on each call instead.
    p.position = transform().TransformPoint(localPosition);
    p.velocity = transform().TransformDirection(direction) * speed;
  } else {
    p.position = localPosition;
    p.velocity = direction * speed;
  }
  // The floor keeps the lifetime above zero, as Age01 divides by it.
  p.startLifetime = std::max(0.001f, Sane(random_.Range(startLifetime.min, startLifetime.max), 1.0f));
  p.startSize = std::max(0.0f, Sane(random_.Range(startSize.min, startSize.max)));
  p.startColor = startColor;
  // Overrides come after the random draws, so a hand-set value does not change how many numbers
  // the generator uses up.
  if (params) {
    if (params->position) p.position = *params->position;
    if (params->velocity) p.velocity = *params->velocity;
    if (params->rotation3D) p.rotation3D = *params->rotation3D;
    if (params->startSize) p.startSize = std::max(0.0f, Sane(*params->startSize));
    if (params->startLifetime) p.startLifetime = std::max(0.001f, Sane(*params->startLifetime, 1.0f));
    if (params->startColor) p.startColor = *params->startColor;
  }
  p.remainingLifetime = p.startLifetime;
  p.size = p.startSize;
  p.color = p.startColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;

  // The living age, fall and move; the spent go.
  const Vector3 fall = Vector3::Down() * (kGravity * Sane(gravityModifier) * dt);
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity += fall;
    p.position += p.velocity * dt;
    const float age = Mathf::Clamp01(p.Age01());
    p.size = p.startSize * Mathf::LerpUnclamped(1.0f, endSizeMultiplier, age);
    p.color = colorOverLifetime ? Color::Lerp(p.startColor, endColor, age) : p.startColor;
  }
  // Removal comes before emission, so the freed places count towards maxParticles in this same
  // step, and new particles are not aged until the next one.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                   particles_.end());

  if (playing_ && !cycleDone_) {
    const float cycle = std::max(0.01f, Sane(duration, 1.0f));
    float from = time_;
    float to = time_ + dt;
    for (int guard = 0; guard < 64; ++guard) {
      // Each pass covers from up to, but not including, end. With a looping cycle of 1, time_ 0.9
      // and dt 0.2, the first pass covers 0.9 to 1 and the second 0 to 0.1. A burst at 0 fires at
      // the start of a cycle; one at or past the cycle's length does not fire.
      const float end = std::min(to, cycle);
      if (emissionEnabled) {
        // The carry saves fractions between steps. At 10 a second and a dt of 0.016 each step adds
        // 0.16; the seventh reaches 1.12, spawns one particle and keeps 0.12.
        emitCarry_ += std::max(0.0f, Sane(rateOverTime)) * (end - from);
        const int n = std::min(static_cast<int>(emitCarry_), kMaxEmitPerFrame);
        emitCarry_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) Spawn(nullptr);
        // The steps of a cycle never overlap, so each burst fires once a cycle.
        for (const ParticleBurst& b : bursts)
          if (b.time >= from && b.time < end)
            for (int i = 0; i < std::clamp(b.count, 0, kMaxEmitPerFrame); ++i) Spawn(nullptr);
      }
      if (to < cycle) {
        time_ = to;
        break;
      }
      if (!looping) {
        time_ = cycle;
        // playing_ stays true here, so IsPlaying holds until the last particle is gone, while
        // IsEmitting turns false at once.
        cycleDone_ = true;
        break;
      }
      // Next cycle.
      from = 0.0f;
      to -= cycle;
      time_ = to;
    }
  }
  // A one-shot that has run its course stops playing when its last particle dies.
  if (playing_ && cycleDone_ && particles_.empty()) playing_ = false;
}

}  // namespace soccer
