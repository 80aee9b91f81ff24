/*
 * Supplies the arithmetic for 2D points and directions, with each operation working on x and y
 * separately or reducing them to a length or dot product. Operators return new values, except the
 * compound assignments, which change the vector in place. Lengths are compared squared where
 * possible, so a root is taken only when needed.
 */
#pragma once

#include "engine/math/Mathf.h"

namespace soccer {

// Screen points, joystick axes and UI sizes. Plain value type.
struct Vector2 {
  // Starts at zero, so assigning {} resets a vector, as OnScreenStick does with its deflection.
  float x = 0.0f, y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
  static constexpr Vector2 Up() { return {0, 1}; }
  static constexpr Vector2 Right() { return {1, 0}; }

  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // There is no check for zero here; Normalized and ClampMagnitude test the length before
  // dividing.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Compares exactly, with no tolerance for rounding.
  constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  Vector2 Normalized() const {
    const float m = Magnitude();
    // Vectors of length 0.00001 or less become zero instead of having their noise scaled up to a
    // direction.
    return m > 1e-5f ? *this / m : Zero();
  }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
  }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    const float sq = v.SqrMagnitude();
    // (6, 8) limited to 5 has sq = 100 against 25, so it is divided by 10 and multiplied by 5,
    // giving (3, 4). A zero vector takes the first branch and is never divided.
    return sq <= maxLength * maxLength ? v : v / std::sqrt(sq) * maxLength;
  }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
};

// Lets the scalar stand on the left as well.
constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace soccer
