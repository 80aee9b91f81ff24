/*
 * Gives game code one interface to a body whose state lives in one of two places. While proxy_ is
 * set, the pose is read from and written to the Bullet body; otherwise the Transform holds it.
 * Velocities come from Bullet only for a registered, dynamic body, and from velocity_ and
 * angularVelocity_ in the other cases. Setters ignore vectors with non-finite components, so these
 * cannot reach the simulation.
 */
#include "physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "physics/PhysicsWorld.h"
#include "physics/detail/BodyProxy.h"
#include "physics/detail/BulletMath.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

namespace {

// Keeps the mass above zero: AddForce divides by it, and Bullet treats a body of zero mass as
// static.
constexpr float kMinMass = 1e-4f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A mass of 0 or -5 becomes 1e-4, while NaN or infinity becomes 1. SetMass differs for the latter
// two: it keeps the old mass.
Rigidbody::Rigidbody(float mass) : mass_(std::isfinite(mass) ? std::max(mass, kMinMass) : 1.0f) {}

Rigidbody::~Rigidbody() {
  if (scene_) scene_->Remove(*this);
}

void Rigidbody::OnEnable() { world().Service<PhysicsWorld>().Scene().Add(*this); }

void Rigidbody::OnDisable() {
  if (scene_) scene_->Remove(*this);
}

void Rigidbody::SetMass(float mass) {
  if (!std::isfinite(mass)) return;
  mass_ = std::max(mass, kMinMass);
  if (proxy_) scene_->RefreshBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (kinematic) {
    // From here on Velocity reads these fields, so clearing them is what makes the stopped body
    // report zero.
    velocity_ = {};
    angularVelocity_ = {};
    if (proxy_) proxy_->body->clearForces();
  }
  if (!proxy_) return;
  scene_->RefreshBody(*this);
  // Now that the body is dynamic, Velocity reads from Bullet, so the stored values are handed
  // over. A SetVelocity made while kinematic takes effect here.
  if (!kinematic) {
    proxy_->body->setLinearVelocity(ToBt(velocity_));
    proxy_->body->setAngularVelocity(ToBt(angularVelocity_));
  }
}

Vector3 Rigidbody::Velocity() const {
  return proxy_ && !kinematic_ ? FromBt(proxy_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
  if (!Finite(velocity)) return;
  if (proxy_ && !kinematic_)
    proxy_->body->setLinearVelocity(ToBt(velocity));
  else
    velocity_ = velocity;
}

Vector3 Rigidbody::AngularVelocity() const {
  return proxy_ && !kinematic_ ? FromBt(proxy_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  if (!Finite(velocity)) return;
  if (proxy_ && !kinematic_)
    proxy_->body->setAngularVelocity(ToBt(velocity));
  else
    angularVelocity_ = velocity;
}

Vector3 Rigidbody::Position() const {
  return proxy_ ? FromBt(proxy_->body->getWorldTransform().getOrigin()) : transform().Position();
}

Quaternion Rigidbody::Rotation() const {
  return proxy_ ? FromBt(proxy_->body->getWorldTransform().getRotation()) : transform().Rotation();
}

void Rigidbody::SetPosition(const Vector3& position) { Move(&position, nullptr, true); }
void Rigidbody::SetRotation(const Quaternion& rotation) { Move(nullptr, &rotation, true); }
void Rigidbody::MovePosition(const Vector3& position) { Move(&position, nullptr, false); }
void Rigidbody::MoveRotation(const Quaternion& rotation) { Move(nullptr, &rotation, false); }

// A null pointer leaves that half of the pose alone: the registered path starts from the body's
// current transform and overwrites just what was given.
void Rigidbody::Move(const Vector3* position, const Quaternion* rotation, bool teleport) {
  if (position && !Finite(*position)) return;
  const Quaternion q = rotation ? rotation->Normalized() : Quaternion::Identity();
  if (!proxy_) {
    if (position) transform().SetPosition(*position);
    if (rotation) transform().SetRotation(q);
    return;
  }
  btRigidBody& body = *proxy_->body;
  btTransform pose = body.getWorldTransform();
  if (position) pose.setOrigin(ToBt(*position));
  if (rotation) pose.setRotation(ToBt(q));
  body.setWorldTransform(pose);
  // A kinematic move keeps the old interpolation pose, from which Bullet
  // derives the velocity that pushes what it meets.
  if (teleport || !kinematic_) body.setInterpolationWorldTransform(pose);
  scene_->BodyMoved(*this);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (kinematic_ || !Finite(force)) return;
  // Without a Bullet body there is nothing to accumulate a force in, so Force and Acceleration are
  // dropped. The other two modes add to the stored velocity: an impulse of 10 on 2 kg adds 5 m/s.
  if (!proxy_) {
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  btRigidBody& body = *proxy_->body;
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(ToBt(force)); break;
    // Bullet divides the force by the mass again, so multiplying here makes the acceleration
    // independent of it.
    case ForceMode::Acceleration: body.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: body.setLinearVelocity(body.getLinearVelocity() + ToBt(force / mass_)); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + ToBt(force)); break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (kinematic_ || !Finite(torque)) return;
  if (!proxy_) {
    if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    return;
  }
  btRigidBody& body = *proxy_->body;
  switch (mode) {
    case ForceMode::Force: body.applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::Acceleration:
      // Changes the spin directly, bypassing the inertia that applyTorque takes into account. With
      // a fixed step of 0.02 s, 10 rad/s² adds 0.2 rad/s.
      body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque * world().time().fixedDeltaTime));
      break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque)); break;
  }
}

}  // namespace soccer
