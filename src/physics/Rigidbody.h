#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "physics/ForceMode.h"

namespace soccer {

class PhysicsScene;
struct BodyProxy;

// Read by whoever draws or synchronises the body; physics only stores it.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// A body moved by the physics step. Its shape is made of the solid
// colliders on its object and on children without a body of their own.
// After every step its pose is written to the Transform; a Transform moved
// by game code since the last step teleports the body.
class Rigidbody : public Component {
 public:
  explicit Rigidbody(float mass = 1.0f);
  ~Rigidbody() override;

  // Linear drag as most engines mean it: each fixed step v ← v / (1 + drag·dt),
  // so any value ≥ 0 is valid and large values brake hard without reversing.
  float drag = 0.0f;
  float angularDrag = 0.05f;  // the same law for the angular velocity
  bool useGravity = true;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  float Mass() const { return mass_; }
  void SetMass(float mass);

  // A kinematic body is moved only by game code and pushes dynamic bodies.
  // Becoming kinematic stops the body; becoming dynamic again it starts
  // with the velocity last set (zero unless SetVelocity was called since).
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);

  Vector3 Velocity() const;
  void SetVelocity(const Vector3& velocity);
  Vector3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& velocity);

  // Teleports: no velocity is implied and the Transform follows at once.
  Vector3 Position() const;
  void SetPosition(const Vector3& position);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& rotation);
  // For a kinematic body, a move over the next step: bodies it meets are
  // pushed with the implied velocity. For a dynamic body, a teleport.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  // Ignored while kinematic. Force and Acceleration act over the next step;
  // Impulse and VelocityChange change the velocity at once (and are kept
  // for a body that is not active yet, the others are not).
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene;

  void Move(const Vector3* position, const Quaternion* rotation, bool teleport);

  std::unique_ptr<BodyProxy> proxy_;  // set while registered
  PhysicsScene* scene_ = nullptr;
  float mass_ = 1.0f;
  bool kinematic_ = false;
  // The body's state while it is not registered, or kinematic (velocity only).
  Vector3 velocity_;
  Vector3 angularVelocity_;
};

}  // namespace soccer
