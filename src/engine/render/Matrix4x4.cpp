/*
 * Builds the matrices that carry a point from an object's local space through world and view space
 * to clip space, and applies, multiplies and inverts them. The factories start from the identity
 * and fill single cells, except Perspective, which starts from all zeros because its bottom row
 * differs. A full chain reads right to left, projection * view * model, since points are columns
 * and the rightmost factor acts first. TRS and View write their result directly instead of
 * multiplying matrices, so both must stay equal to the products they stand for.
 */
#include "engine/render/Matrix4x4.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace soccer {

// The offset sits in column 3, so it moves points but has no effect in MultiplyVector, which skips
// that column.
Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r = Identity();
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

// Expects a unit quaternion: the formula has no division by the length, so any other length
// distorts the axes. A quarter turn about y has y = w = 0.7071, which gives r(0, 2) = 1, r(2, 0) =
// -1 and r(0, 0) = 0, so +z turns to +x.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4x4 r = Identity();
  r(0, 0) = 1 - 2 * (y * y + z * z);
  r(0, 1) = 2 * (x * y - z * w);
  r(0, 2) = 2 * (x * z + y * w);
  r(1, 0) = 2 * (x * y + z * w);
  r(1, 1) = 1 - 2 * (x * x + z * z);
  r(1, 2) = 2 * (y * z - x * w);
  r(2, 0) = 2 * (x * z - y * w);
  r(2, 1) = 2 * (y * z + x * w);
  r(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r = Identity();
  r(0, 0) = s.x;
  r(1, 1) = s.y;
  r(2, 2) = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
  // Rotation columns scaled, then the translation column: no full products.
  Matrix4x4 r = Rotate(q);
  // Each column is the image of one local axis, so scaling whole columns stretches along the
  // object's own axes before it is turned. Scaling rows instead would stretch along the parent's
  // axes.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= s.x;
    r(row, 1) *= s.y;
    r(row, 2) *= s.z;
  }
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

// Climbs to the root by recursion and multiplies the parent's matrix on the left, so the local
// step acts first. Nothing is cached: each call walks the whole chain again.
Matrix4x4 Matrix4x4::LocalToWorld(const Transform& t) {
  Matrix4x4 local = TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
  return t.Parent() ? LocalToWorld(*t.Parent()) * local : local;
}

Matrix4x4 Matrix4x4::View(const Vector3& position, const Quaternion& rotation) {
  // Inverse of a rigid transform: transposed rotation, rotated negative translation.
  Matrix4x4 r = Rotate(rotation).Transposed();
  // The 3×3 block already holds the inverse rotation here, so this is the eye position seen in
  // view axes; negated, it moves the eye to the origin. With no rotation and an eye at (0, 0,
  // -10), column 3 gets z = 10 and the world origin lies 10 ahead.
  const Vector3 t = r.MultiplyVector(position);
  r(0, 3) = -t.x;
  r(1, 3) = -t.y;
  r(2, 3) = -t.z;
  return r;
}

// Needs a field of view between 0 and 180 degrees, a non-zero aspect and two different planes, or
// a divisor becomes zero. At 90 degrees f is 1, so a point as high as it is deep lands on the top
// edge.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // These two cells map depth once it is divided by w. With near 1 and far 3 they are 2 and -3: z
  // = 1 gives (2 - 3) / 1 = -1, and z = 3 gives (6 - 3) / 3 = 1.
  r(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
  r(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  // Copies view depth into w, so the later divide shrinks distant things. r(3, 3) must stay 0 for
  // w to be exactly that depth.
  r(3, 2) = 1.0f;
  return r;
}

// Maps the box linearly to -1..1 on each axis and leaves w at 1, so size doesn't depend on depth.
// With left 0 and right 800 the x scale is 0.0025 and the offset -1: 0 goes to -1 and 800 to 1.
// Opposite sides must differ, since their distance is a divisor.
Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float nearPlane,
                                  float farPlane) {
  Matrix4x4 r = Identity();
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = 2.0f / (farPlane - nearPlane);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  // Column c of the result is this matrix applied to column c of o, so o acts first on a point.
  // Writing into a separate r keeps the operands intact, even when both are the same matrix.
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      r.m[c * 4 + row] = m[0 * 4 + row] * o.m[c * 4 + 0] + m[1 * 4 + row] * o.m[c * 4 + 1] +
                         m[2 * 4 + row] * o.m[c * 4 + 2] + m[3 * 4 + row] * o.m[c * 4 + 3];
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Matrix4x4& a = *this;
  const float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
  const float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
  const float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
  const float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
  // A point with w = 0 has no finite image and comes back as the zero vector instead of
  // infinities. A negative w is divided as it is, so a point behind a Perspective eye returns with
  // x and y mirrored.
  const float inv = w != 0.0f ? 1.0f / w : 0.0f;
  return {x * inv, y * inv, z * inv};
}

// Ignores the bottom row, so it matches MultiplyPoint only while that row is 0, 0, 0, 1.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// For directions and offsets: translation is left out, but scale still changes the length. Under a
// non-uniform scale a transformed normal no longer stands square to its surface.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// For a pure rotation the transpose is also the inverse, which View relies on.
Matrix4x4 Matrix4x4::Transposed() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r(row, c) = (*this)(c, row);
  return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Cofactor expansion (the classic 4×4 closed form).
  const auto& a = m;
  // Collects the adjugate in the same column-major order as m; all 16 cells are assigned below
  // before the final loop reads them.
  std::array<float, 16> inv;
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Row 0 of the adjugate times column 0 of the matrix gives the determinant, so the cofactors
  // above are reused.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // The limit is absolute, not relative to the size of the entries: a uniform scale of 1e-7 has a
  // determinant near 1e-21 and already counts as singular. The caller gets no other signal than
  // the identity.
  if (std::fabs(det) < 1e-20f) return Identity();
  Matrix4x4 r;
  const float invDet = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
  return r;
}

// Expands along row 0 and leaves translation out. Scale(-1, 1, 1) gives -1, while two mirrored
// axes cancel to +1.
float Matrix4x4::Determinant3x3() const {
  const Matrix4x4& a = *this;
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
         a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

}  // namespace soccer
