/*
 * Replicates a rigid body through five networked fields, written by the state authority after each
 * tick and replayed by the other peers. A proxy queues each received state in the buffer and,
 * before rendering, sets the body from a delayed sample while holding it kinematic. The networked
 * flag keeps the authority's own kinematic setting, which TakeOver and Despawned give back to the
 * body. proxy_ tells the callbacks which side they are on.
 */
#include "net/sync/RigidbodySync.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/NetworkRunner.h"
#include "net/sync/Quantize.h"
#include "physics/Rigidbody.h"

namespace soccer {

RigidbodySync::BodyState RigidbodySync::BodyState::Interpolate(const BodyState& a, const BodyState& b, float t) {
  // A flag cannot be blended, so it switches from a's to b's at the halfway point.
  return {Vector3::LerpUnclamped(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
          Vector3::LerpUnclamped(a.velocity, b.velocity, t), t < 0.5f ? a.kinematic : b.kinematic};
}

RigidbodySync::BodyState RigidbodySync::BodyState::Extrapolate(const BodyState& s, float seconds) {
  BodyState out = s;
  // A kinematic body stays at its sampled position; another at 6 m/s, carried on for 2 ticks at 60
  // a second, moves 0.2 m. Rotation is held for both.
  if (!s.kinematic) out.position = s.position + s.velocity * seconds;
  return out;
}

RigidbodySync::BodyState RigidbodySync::FromWords() {
  using namespace quantize;
  const int32_t xy = positionXY, zv = positionZVelocityX, vyz = velocityYZ;
  return {Vector3(FromLength16(Low(xy)), FromLength16(High(xy)), FromLength16(Low(zv))),
          FromRotation32(static_cast<uint32_t>(rotation.Get())),
          Vector3(FromLength16(High(zv)), FromLength16(Low(vyz)), FromLength16(High(vyz))), kinematic};
}

void RigidbodySync::Capture() {
  if (!body_) return;
  using namespace quantize;
  const Vector3 p = body_->Position(), v = body_->Velocity();
  positionXY = Word(Length16(p.x), Length16(p.y));
  positionZVelocityX = Word(Length16(p.z), Length16(v.x));
  velocityYZ = Word(Length16(v.y), Length16(v.z));
  // The casts here and in FromWords only carry the 32 packed bits through a signed field.
  rotation = static_cast<int32_t>(Rotation32(body_->Rotation()));
  kinematic = body_->IsKinematic();
}

void RigidbodySync::Spawned() {
  body_ = GetComponent<Rigidbody>();
  if (!body_) world().log().Error("RigidbodySync on " + gameObject().Name() + " has no Rigidbody beside it");
  buffer_ = InterpolationBuffer<BodyState>(Runner()->TickRate());
  if (HasStateAuthority()) {
    proxy_ = false;
    // Fills the fields at once, without waiting for the first AfterTick.
    Capture();
  } else {
    BecomeProxy();
  }
}

void RigidbodySync::Despawned(NetworkRunner&, bool) {
  // A scene body outlives the session: leave it as the session last had it.
  if (proxy_ && body_) body_->SetKinematic(kinematic);
  proxy_ = false;
}

void RigidbodySync::BecomeProxy() {
  proxy_ = true;
  buffer_.Reset();
  if (body_) body_->SetKinematic(true);
}

void RigidbodySync::TakeOver() {
  proxy_ = false;
  if (body_) {
    const BodyState* newest = buffer_.NewestState();
    // Starts from the latest state received, ahead of the delayed pose being shown, and falls back
    // to the fields when no sample has arrived.
    const BodyState s = newest ? *newest : FromWords();
    body_->SetPosition(s.position);
    body_->SetRotation(s.rotation);
    body_->SetKinematic(s.kinematic);
    body_->SetVelocity(s.velocity);
  }
  buffer_.Reset();
}

void RigidbodySync::StateAuthorityChanged() {
  // Comparing with proxy_ makes a repeated notification for the same role do nothing, so a current
  // authority's body is not set back.
  if (HasStateAuthority() && proxy_)
    TakeOver();
  else if (!HasStateAuthority() && !proxy_)
    BecomeProxy();
}

void RigidbodySync::AfterTick() {
  // A proxy must not capture: its body is forced kinematic, and that would overwrite the
  // authority's flag.
  if (!proxy_) Capture();
}

void RigidbodySync::StateReceived(uint32_t tick, double localTime) {
  if (proxy_) buffer_.Add(tick, localTime, FromWords());
}

void RigidbodySync::BeforeRender(double localTime) {
  if (!proxy_ || !body_) return;
  BodyState s;
  if (!buffer_.Sample(localTime, s)) return;
  // Holds the body kinematic again if other code has released it since the last frame.
  if (!body_->IsKinematic()) body_->SetKinematic(true);
  body_->SetPosition(s.position);
  body_->SetRotation(s.rotation);
  body_->SetVelocity(s.velocity);  // kept by a kinematic body for whoever asks
}

}  // namespace soccer
