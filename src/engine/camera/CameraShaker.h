#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

// One shake: smooth noise scaled by magnitude and by its envelope, which
// rises over fadeInTime and then falls over fadeOutTime. Roughness is how
// fast the noise moves (higher = more jittery).
class CameraShakeInstance {
 public:
  CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                      const Vector3& positionInfluence, const Vector3& rotationInfluence, float noiseSeed);

  // 0 … 1: where the envelope stands now.
  float Envelope() const;
  bool Finished() const { return finished_; }
  // Offsets at the current moment: position in metres, rotation in degrees (Euler).
  Vector3 PositionOffset() const { return Vector3::Scale(noise_, positionInfluence_) * (magnitude_ * Envelope()); }
  Vector3 RotationOffset() const { return Vector3::Scale(noise_, rotationInfluence_) * (magnitude_ * Envelope()); }

  void Advance(float dt);

 private:
  float magnitude_, roughness_, fadeIn_, fadeOut_;
  Vector3 positionInfluence_, rotationInfluence_;
  float elapsed_ = 0.0f;
  float tick_;
  Vector3 noise_;  // −0.5 … 0.5 per axis
  bool finished_ = false;
};

// Shakes its own object (the camera, or a holder of it) by the sum of its
// one-shot shakes, each with its own envelope, dropped when it has faded
// out. The offsets are added on top of whatever local pose the rig gives the
// object, and are also readable for a rig that applies them itself.
class CameraShaker : public Component {
 public:
  // Influence of a shake on position (metres per unit of magnitude) and on rotation (degrees).
  Vector3 defaultPositionInfluence{0.15f, 0.15f, 0.15f};
  Vector3 defaultRotationInfluence{1.0f, 1.0f, 1.0f};
  bool applyToTransform = true;

  // A burst of shakes every frame must not grow without end.
  static constexpr size_t kMaxShakes = 32;

  // Room for the most shakes up front, so a shake in play allocates nothing.
  CameraShaker() { shakes_.reserve(kMaxShakes); }

  CameraShakeInstance& ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  CameraShakeInstance& ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                                 const Vector3& positionInfluence, const Vector3& rotationInfluence);

  // Sum of every running shake.
  Vector3 PositionOffset() const { return positionOffset_; }
  Vector3 RotationOffset() const { return rotationOffset_; }
  const std::vector<CameraShakeInstance>& Shakes() const { return shakes_; }

  // Moves every shake on by dt and recomputes the offsets (Update does this).
  void Advance(float dt);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void Apply();

  std::vector<CameraShakeInstance> shakes_;
  Vector3 positionOffset_;
  Vector3 rotationOffset_;
  Vector3 appliedPosition_;
  Quaternion appliedRotation_;
  int started_ = 0;  // seeds each shake's noise differently, without the World's random draws
};

}  // namespace soccer
