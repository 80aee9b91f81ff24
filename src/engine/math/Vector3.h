/*
 * Defines a vector of three floats with its arithmetic inline, and declares the longer operations.
 * The plain operators return new vectors, while the compound ones change the object and return it.
 * The length helpers share one sum of squares: Magnitude takes its root, Normalized divides by
 * that root, and Distance and Approximately apply it to a difference.
 */
#pragma once

#include "engine/math/Mathf.h"

namespace soccer {

// Axes: x right, y up, z forward (left-handed). Plain value type.
struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // A zero s gives infinities or NaN, so Normalized tests the length before it divides.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Exact comparison: a rounding difference makes two vectors unequal, and one with a NaN
  // component is unequal even to itself. Approximately is the tolerant test.
  constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Needs no square root, so length checks can compare it with a squared limit: (3, 4, 0) gives
  // 25, where Magnitude gives 5.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // Unit vector, or zero for a vector too short to have a direction.
  Vector3 Normalized() const {
    const float m = Magnitude();
    // The limit applies to the length, not its square. A NaN length fails the test too and gives
    // zero.
    return m > 1e-5f ? *this / m : Zero();
  }
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // The order of arguments sets the sign: Cross(Right(), Up()) is Forward(), and swapping them
  // gives Back().
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  // A t outside 0 … 1 runs past the ends: from x = 0 to x = 10, t = 1.5 gives 15. Lerp clamps t
  // before it calls this.
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
  }
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  // onNormal may have any length, since the result is divided by its square. One that is too short
  // gives zero, which makes ProjectOnPlane return v unchanged.
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  // normal must have unit length, as it is not normalized here: (1, -1, 0) off (0, 1, 0) gives (1,
  // 1, 0).
  static Vector3 Reflect(const Vector3& direction, const Vector3& normal);
  // Unsigned angle in degrees, 0 … 180.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle in degrees from `from` to `to`, signed by the rotation sense about `axis`.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);
  // velocity carries the motion from one call to the next, so the caller must keep it between
  // frames.
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed = Mathf::Infinity);
  static bool Approximately(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    // Measures distance, not each axis: with tolerance 0.0001, two axes each off by 0.00008 are
    // about 0.000113 apart and fail.
    return (a - b).SqrMagnitude() <= tolerance * tolerance;
  }
};

constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace soccer
