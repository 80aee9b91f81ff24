#pragma once

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

class Transform;

// 4×4 float matrix, column-major (m[column * 4 + row]) so it can be handed
// to OpenGL as it is. Points are column vectors: p' = M * p.
//
// Projections follow the engine's left-handed axes: the camera looks along
// +z in view space, and clip depth runs from -1 at the near plane to +1 at
// the far plane.
struct Matrix4x4 {
  std::array<float, 16> m{};

  static constexpr Matrix4x4 Identity() {
    Matrix4x4 r;
    r.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return r;
  }
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  // Translate * Rotate * Scale, as a Transform applies them.
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s);
  // Local-to-world matrix of a Transform through its whole parent chain
  // (exact for non-uniform parent scales, unlike LossyScale).
  static Matrix4x4 LocalToWorld(const Transform& t);
  // World to view for an eye at `position` turned by `rotation` (scale ignored).
  static Matrix4x4 View(const Vector3& position, const Quaternion& rotation);
  // Vertical field of view in degrees; aspect = width / height.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float nearPlane, float farPlane);
  static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                                float farPlane);

  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  // Full projective transform with the divide by w.
  Vector3 MultiplyPoint(const Vector3& p) const;
  // Affine transform only (no divide), for model and view matrices.
  Vector3 MultiplyPoint3x4(const Vector3& p) const;
  Vector3 MultiplyVector(const Vector3& v) const;
  Matrix4x4 Transposed() const;
  // General inverse; a singular matrix gives the identity.
  Matrix4x4 Inverse() const;
  // Determinant of the upper-left 3×3 block: negative for a mirroring transform.
  float Determinant3x3() const;
};

}  // namespace soccer
