#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "physics/Collider.h"
#include "physics/LayerMask.h"

namespace soccer {

// A kinematic upright capsule for a footballer, moved only by Move and
// Teleport. The object's position is the capsule's feet. Move sweeps the
// capsule through the static world, slides along what it meets, applies
// its own gravity and looks for the ground below. Dynamic bodies do not
// stop it; it pushes them. It is itself a collider, so queries find it.
class CharacterController : public Collider {
 public:
  explicit CharacterController(float radius = 0.4f, float height = 1.8f,
                               const Vector3& center = Vector3(0.0f, 0.9f, 0.0f));

  float Radius() const { return geometry_.radius; }
  void SetRadius(float radius);
  float Height() const { return geometry_.height; }
  void SetHeight(float height);

  // Read on every Move.
  float slopeLimit = 45.0f;  // degrees; steeper surfaces are walls
  float skinWidth = 0.02f;   // gap kept to surfaces so each sweep starts clear
  float groundSnap = 0.1f;   // how far the ground is followed down while grounded
  LayerMask collisionMask = LayerMask::Everything();  // besides the layer collision matrix

  // One move over `deltaTime` (the World's current delta time when not
  // given): `velocity` in m/s, typically horizontal or along the ground;
  // `jumpImpulse` is added to the vertical speed (m/s) before gravity.
  void Move(const Vector3& velocity, float jumpImpulse = 0.0f);
  void Move(const Vector3& velocity, float jumpImpulse, float deltaTime);

  // Puts the feet at `position` with no motion implied: real velocity and
  // vertical speed become zero.
  void Teleport(const Vector3& position);
  void Teleport(const Vector3& position, const Quaternion& rotation);

  Vector3 Position() const;
  bool Grounded() const { return grounded_; }
  Vector3 GroundNormal() const { return groundNormal_; }

  // Downward acceleration in m/s², positive.
  float Gravity() const { return gravity_; }
  void SetGravity(float gravity) { gravity_ = gravity; }
  float VerticalSpeed() const { return verticalSpeed_; }
  void SetVerticalSpeed(float speed) { verticalSpeed_ = speed; }

  // The displacement of the last Move over its time, walls and all.
  Vector3 RealVelocity() const { return realVelocity_; }
  float RealSpeed() const { return realVelocity_.Magnitude(); }
  // For a copy driven from elsewhere (a network proxy).
  void SetRealVelocity(const Vector3& velocity) { realVelocity_ = velocity; }

  // Look rotation in degrees: yaw turns the object, pitch is kept for the camera.
  void SetLookRotation(float pitch, float yaw);
  void SetLookRotation(const Quaternion& rotation);
  Vector2 LookRotation() const { return {pitch_, yaw_}; }  // x = pitch, y = yaw
  Quaternion Rotation() const;                             // pitch and yaw

  // `velocity` turned into the ground plane with its length kept, so that a
  // run up or down a slope keeps its speed. False (and `velocity` unchanged)
  // when not grounded.
  bool ProjectOnGround(const Vector3& velocity, Vector3& projected) const;

 protected:
  void Awake() override;

 private:
  friend class PhysicsScene;
  struct Hit;

  Vector3 SlideMove(Vector3 position, Vector3 displacement, bool flattenWalls = true);
  bool Sweep(const Vector3& from, const Vector3& direction, float distance, Hit& hit);
  Vector3 Recover(Vector3 position);
  void Place(const Vector3& position, bool teleport);
  bool Walkable(const Vector3& normal) const;

  float gravity_ = 9.81f;
  float verticalSpeed_ = 0.0f;
  bool grounded_ = false;
  Vector3 groundNormal_{0, 1, 0};
  Vector3 realVelocity_;
  float pitch_ = 0.0f;
  float yaw_ = 0.0f;
  bool needsRecovery_ = true;  // start or teleport: may be inside something
};

}  // namespace soccer
