#include "engine/camera/CameraShaker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

namespace {

// Envelope times and strengths come from game code; keep them sane.
float NonNegative(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

// Reads three decorrelated Perlin tracks, centred on zero.
Vector3 NoiseAt(float tick) {
  return {Mathf::PerlinNoise(tick, 0.0f) - 0.5f, Mathf::PerlinNoise(0.0f, tick) - 0.5f,
          Mathf::PerlinNoise(tick, tick) - 0.5f};
}

}  // namespace

CameraShakeInstance::CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                                         const Vector3& positionInfluence, const Vector3& rotationInfluence,
                                         float noiseSeed)
    : magnitude_(NonNegative(magnitude)),
      roughness_(NonNegative(roughness)),
      fadeIn_(NonNegative(fadeInTime)),
      fadeOut_(NonNegative(fadeOutTime)),
      positionInfluence_(positionInfluence),
      rotationInfluence_(rotationInfluence),
      tick_(noiseSeed),
      noise_(NoiseAt(noiseSeed)) {}

float CameraShakeInstance::Envelope() const {
  if (finished_) return 0.0f;
  if (elapsed_ < fadeIn_) return elapsed_ / fadeIn_;
  if (fadeOut_ <= 0.0f) return elapsed_ <= fadeIn_ ? 1.0f : 0.0f;
  return Mathf::Clamp01(1.0f - (elapsed_ - fadeIn_) / fadeOut_);
}

void CameraShakeInstance::Advance(float dt) {
  if (finished_ || !(dt > 0.0f)) return;
  elapsed_ += dt;
  tick_ += dt * roughness_;
  noise_ = NoiseAt(tick_);
  if (elapsed_ >= fadeIn_ + fadeOut_) finished_ = true;
}

CameraShakeInstance& CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  return ShakeOnce(magnitude, roughness, fadeInTime, fadeOutTime, defaultPositionInfluence, defaultRotationInfluence);
}

CameraShakeInstance& CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                                             const Vector3& positionInfluence, const Vector3& rotationInfluence) {
  // Off the lattice (where Perlin noise is always zero) and far apart, so
  // shakes started together still move differently.
  const float seed = 17.37f * static_cast<float>(++started_) + 0.41f;
  if (shakes_.size() >= kMaxShakes) shakes_.erase(shakes_.begin());
  shakes_.emplace_back(magnitude, roughness, fadeInTime, fadeOutTime, positionInfluence, rotationInfluence, seed);
  return shakes_.back();
}

void CameraShaker::Advance(float dt) {
  for (CameraShakeInstance& s : shakes_) s.Advance(dt);
  shakes_.erase(std::remove_if(shakes_.begin(), shakes_.end(), [](const CameraShakeInstance& s) { return s.Finished(); }),
                shakes_.end());
  positionOffset_ = Vector3::Zero();
  rotationOffset_ = Vector3::Zero();
  for (const CameraShakeInstance& s : shakes_) {
    positionOffset_ += s.PositionOffset();
    rotationOffset_ += s.RotationOffset();
  }
}

void CameraShaker::Update() {
  Advance(world().time().deltaTime);
  if (applyToTransform) Apply();
}

void CameraShaker::OnDisable() {
  // Leave the object where the rig put it, without the last offset.
  positionOffset_ = Vector3::Zero();
  rotationOffset_ = Vector3::Zero();
  if (applyToTransform) Apply();
}

void CameraShaker::Apply() {
  Transform& t = transform();
  // Take off last frame's offset, so the rig's own changes to the local pose survive.
  const Vector3 restPosition = t.LocalPosition() - appliedPosition_;
  const Quaternion restRotation = t.LocalRotation() * Quaternion::Inverse(appliedRotation_);
  appliedPosition_ = positionOffset_;
  appliedRotation_ = Quaternion::Euler(rotationOffset_);
  t.SetLocalPosition(restPosition + appliedPosition_);
  t.SetLocalRotation(restRotation * appliedRotation_);
}

}  // namespace soccer
