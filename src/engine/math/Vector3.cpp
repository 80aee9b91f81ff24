/*
 * Computes the longer vector operations: stepping, length limits, projection, reflection, angles
 * and damping. Each works on its arguments and returns a new value; SmoothDamp also writes back
 * through velocity. Several build on one another: ProjectOnPlane uses Project, SignedAngle uses
 * Angle, and SmoothDamp uses ClampMagnitude.
 */
#include "engine/math/Vector3.h"

namespace soccer {

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float dist = d.Magnitude();
  // Returning target itself prevents overshoot; the zero test also prevents a division by zero
  // when maxDelta is negative.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  const float sq = v.SqrMagnitude();
  // Comparing squares saves the root for vectors that are too long: (3, 4, 0) with limit 2 has 25
  // > 4 and becomes (1.2, 1.6, 0).
  if (sq <= maxLength * maxLength) return v;
  return v / std::sqrt(sq) * maxLength;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  const float sq = onNormal.SqrMagnitude();
  if (sq < Mathf::Epsilon) return Zero();
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - normal * (2.0f * Dot(direction, normal));
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1, where acos would give NaN.
  const float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float a = Angle(from, to);
  // From Forward to Right the cross product is (0, 1, 0), so about Up the angle is +90.
  return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  // Per axis, then the whole change is held to maxSpeed.
  Vector3 out{Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
              Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
              Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
  if (maxSpeed < Mathf::Infinity) {
    // A move of 5 with maxSpeed 10 and deltaTime 0.1 is cut to 1.
    out = current + ClampMagnitude(out - current, maxSpeed * deltaTime);
    velocity = ClampMagnitude(velocity, maxSpeed);
  }
  return out;
}

}  // namespace soccer
