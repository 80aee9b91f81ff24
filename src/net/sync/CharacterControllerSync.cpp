/*
 * Packs a character's pose and velocity into four networked words on the peer with state authority
 * and plays them back on the others. After each tick the authority runs Capture; a proxy decodes
 * arriving words into the buffer, and before rendering places the controller from a delayed
 * sample. proxy_ records the role in force, so Spawned sets it and StateAuthorityChanged flips it
 * together with a buffer reset.
 */
#include "net/sync/CharacterControllerSync.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "net/NetworkRunner.h"
#include "physics/CharacterController.h"
#include "net/sync/Quantize.h"

namespace soccer {

// The blended angle is not wrapped: halfway from 359° to 1° gives 360°.
CharacterControllerSync::MoverState CharacterControllerSync::MoverState::Interpolate(const MoverState& a,
                                                                                      const MoverState& b, float t) {
  // Angles take the short way round (359° to 1° passes 0°, not 180°).
  return {Vector3::LerpUnclamped(a.position, b.position, t), a.pitch + Mathf::DeltaAngle(a.pitch, b.pitch) * t,
          a.yaw + Mathf::DeltaAngle(a.yaw, b.yaw) * t, Vector3::LerpUnclamped(a.velocity, b.velocity, t)};
}

// Only the position moves on; pitch, yaw and velocity keep their last values.
CharacterControllerSync::MoverState CharacterControllerSync::MoverState::Extrapolate(const MoverState& s,
                                                                                      float seconds) {
  MoverState out = s;
  out.position = s.position + s.velocity * seconds;
  return out;
}

// Must unpack the halves exactly as Capture packs them: yaw shares a word with z, and pitch with
// the x velocity.
CharacterControllerSync::MoverState CharacterControllerSync::FromWords() {
  using namespace quantize;
  const int32_t xy = positionXY, zh = positionZYaw, pv = pitchVelocityX, vyz = velocityYZ;
  return {Vector3(FromLength16(Low(xy)), FromLength16(High(xy)), FromLength16(Low(zh))),
          FromFixed16(Low(pv), kPitchStep), FromHeading16(High(zh)),
          Vector3(FromLength16(High(pv)), FromLength16(Low(vyz)), FromLength16(High(vyz)))};
}

void CharacterControllerSync::Capture() {
  if (!controller_) return;
  using namespace quantize;
  const Vector3 p = controller_->Position(), v = controller_->RealVelocity();
  const Vector2 look = controller_->LookRotation();
  positionXY = Word(Length16(p.x), Length16(p.y));
  // The heading keeps only the fraction of a turn, so a yaw of -90° is stored as 49152 and read
  // back as 270°.
  positionZYaw = Word(Length16(p.z), Heading16(look.y));
  pitchVelocityX = Word(Fixed16(look.x, kPitchStep), Length16(v.x));
  velocityYZ = Word(Length16(v.y), Length16(v.z));
}

// Callers check controller_ first; it is dereferenced here unconditionally.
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
    // Takes the newest received state, not the delayed one on screen, and must read it before
    // Reset empties the buffer. With no sample yet, the words themselves serve.
    const MoverState* newest = buffer_.NewestState();
    if (controller_) Place(newest ? *newest : FromWords());
    buffer_.Reset();
  } else if (!HasStateAuthority() && !proxy_) {
    proxy_ = true;
    // Samples left from an earlier spell as proxy would otherwise be blended with the new
    // authority's.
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
