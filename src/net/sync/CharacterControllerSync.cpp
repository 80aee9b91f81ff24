#include "net/sync/CharacterControllerSync.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "net/NetworkRunner.h"
#include "physics/CharacterController.h"

namespace soccer {

CharacterControllerSync::MoverState CharacterControllerSync::MoverState::Interpolate(const MoverState& a,
                                                                                      const MoverState& b, float t) {
  // Angles take the short way round (359° to 1° passes 0°, not 180°).
  return {Vector3::LerpUnclamped(a.position, b.position, t), a.pitch + Mathf::DeltaAngle(a.pitch, b.pitch) * t,
          a.yaw + Mathf::DeltaAngle(a.yaw, b.yaw) * t, Vector3::LerpUnclamped(a.velocity, b.velocity, t)};
}

CharacterControllerSync::MoverState CharacterControllerSync::MoverState::Extrapolate(const MoverState& s,
                                                                                      float seconds) {
  MoverState out = s;
  out.position = s.position + s.velocity * seconds;
  return out;
}

CharacterControllerSync::MoverState CharacterControllerSync::FromWords() {
  const auto finite = [](const Vector3& x) { return std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z); };
  const Vector3 p = position, v = realVelocity;
  const float pi = pitch, ya = yaw;
  return {finite(p) ? p : Vector3::Zero(), std::isfinite(pi) ? pi : 0.0f, std::isfinite(ya) ? ya : 0.0f,
          finite(v) ? v : Vector3::Zero()};
}

void CharacterControllerSync::Capture() {
  if (!controller_) return;
  position = controller_->Position();
  pitch = controller_->LookRotation().x;
  yaw = controller_->LookRotation().y;
  realVelocity = controller_->RealVelocity();
}

void CharacterControllerSync::Place(const MoverState& s) {
  controller_->Teleport(s.position);
  controller_->SetLookRotation(s.pitch, s.yaw);
  controller_->SetRealVelocity(s.velocity);
}

void CharacterControllerSync::Spawned() {
  controller_ = GetComponent<CharacterController>();
  if (!controller_)
    world().log().Error("CharacterControllerSync on " + gameObject().Name() + " has no CharacterController beside it");
  buffer_ = InterpolationBuffer<MoverState>(Runner()->TickRate());
  proxy_ = !HasStateAuthority();
  if (!proxy_) Capture();
}

void CharacterControllerSync::StateAuthorityChanged() {
  if (HasStateAuthority() && proxy_) {
    proxy_ = false;
    const MoverState* newest = buffer_.NewestState();
    if (controller_) Place(newest ? *newest : FromWords());
    buffer_.Reset();
  } else if (!HasStateAuthority() && !proxy_) {
    proxy_ = true;
    buffer_.Reset();
  }
}

void CharacterControllerSync::AfterTick() {
  if (!proxy_) Capture();
}

void CharacterControllerSync::StateReceived(uint32_t tick, double localTime) {
  if (proxy_) buffer_.Add(tick, localTime, FromWords());
}

void CharacterControllerSync::BeforeRender(double localTime) {
  if (!proxy_ || !controller_) return;
  MoverState s;
  if (buffer_.Sample(localTime, s)) Place(s);
}

}  // namespace soccer
