#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/random/Random.h"

namespace soccer {

// One live particle, in the system's simulation space.
struct Particle {
  Vector3 position;
  Vector3 velocity;
  Vector3 rotation3D;  // Euler degrees
  float size = 1.0f;
  float startSize = 1.0f;
  Color color;
  Color startColor;
  float startLifetime = 1.0f;
  float remainingLifetime = 1.0f;

  float Age01() const { return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

// Overrides for a hand-emitted particle; anything left empty comes from the
// system's own settings.
struct ParticleEmitParams {
  std::optional<Vector3> position;  // simulation space
  std::optional<Vector3> velocity;
  std::optional<Vector3> rotation3D;
  std::optional<float> startSize;
  std::optional<float> startLifetime;
  std::optional<Color> startColor;
};

struct ParticleBurst {
  float time = 0.0f;  // seconds into each cycle of the duration
  int count = 10;
};

// A range a start value is drawn from (both ends included); one number = fixed.
struct ParticleRange {
  float min = 0.0f, max = 0.0f;
  ParticleRange(float v = 0.0f) : min(v), max(v) {}  // NOLINT: a plain number is a fixed range
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

// A simulated particle effect: emission over time and in bursts while it
// plays, particles emitted by hand at any time, each moved by its velocity
// and gravity until its lifetime runs out. The renderer draws Particles().
class ParticleSystem : public Component {
 public:
  enum class Shape { Point, Cone, Sphere };
  enum class Space { World, Local };

  // --- main ---
  float duration = 1.0f;  // one cycle, seconds
  bool looping = true;
  bool playOnAwake = false;
  ParticleRange startLifetime{1.0f};
  ParticleRange startSpeed{5.0f};
  ParticleRange startSize{0.2f};
  Color startColor = Color::White();
  float gravityModifier = 0.0f;  // × 9.81 m/s² downward
  int maxParticles = 1000;
  Space simulationSpace = Space::World;
  // --- emission ---
  bool emissionEnabled = true;  // rate and bursts; hand emission ignores it
  float rateOverTime = 10.0f;   // particles a second
  std::vector<ParticleBurst> bursts;
  // --- shape (along the object's forward) ---
  Shape shape = Shape::Cone;
  float shapeAngle = 25.0f;  // cone half-angle, degrees
  float shapeRadius = 0.1f;
  // --- over lifetime ---
  Color endColor = Color::White();
  bool colorOverLifetime = false;  // blend startColor → endColor
  float endSizeMultiplier = 1.0f;  // size × this at the end of life

  void Play();
  // Stops emitting; the live particles finish their lives unless cleared.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  void Emit(const ParticleEmitParams& params, int count = 1);

  // Started and not stopped: emitting, or a finished one-shot whose particles still live.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const;
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  float Time() const { return time_; }
  const std::vector<Particle>& Particles() const { return particles_; }
  size_t ParticleCount() const { return particles_.size(); }
  Vector3 WorldPosition(const Particle& p) const;

  // Moves the effect on by dt (Update does this with the frame time).
  void Simulate(float dt);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Spawn(const ParticleEmitParams* params);

  std::vector<Particle> particles_;
  Random random_;
  bool playing_ = false;
  float time_ = 0.0f;         // within the current cycle
  bool cycleDone_ = false;    // a one-shot has run its duration
  float emitCarry_ = 0.0f;    // fraction of a particle owed by the rate
};

}  // namespace soccer
