/*
 * Builds, blends and measures rotations, taking degrees from callers and working in radians
 * inside. LookRotation makes three perpendicular axes and hands them to FromBasis; RotateTowards
 * measures the gap with Angle and covers part of it with Slerp, which passes nearly equal
 * rotations to Lerp. Since q and -q are the same rotation, the blends flip one input when the dot
 * product is negative, and Angle ignores the sign. The formulas expect unit quaternions, so
 * results built from divisions or weighted sums are normalized.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace soccer {

namespace {

float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in float, which would
  // break the [0, 360) range.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

// Quaternion from an orthonormal basis given as columns (right, up, forward).
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times one component of the result. Choosing by trace, then by
  // largest diagonal, keeps that divisor well away from zero. A half turn about y has diagonal
  // (-1, 1, -1) and trace -1, so the y branch runs with s = 4 and gives y = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = axis.Normalized();
  // Without a direction to turn about there is no turn, whatever the angle.
  if (n == Vector3::Zero()) return Identity();
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  // A quaternion holds half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// The product of the turns about y, x and z (z applied first), multiplied out.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * Mathf::Deg2Rad * 0.5f, hy = yDeg * Mathf::Deg2Rad * 0.5f, hz = zDeg * Mathf::Deg2Rad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  // The up passed in need not be perpendicular to forward; only the plane the two span matters,
  // and the true up is worked out below.
  Vector3 r = Vector3::Cross(up, f).Normalized();
  if (r == Vector3::Zero()) {
    // Forward parallel to up: any right-angle axis will do; keep it stable.
    r = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::Up() : Vector3::Forward(), f).Normalized();
  }
  // f and r are perpendicular unit vectors, so their cross product is already of unit length.
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = from.Normalized(), b = to.Normalized();
  const float d = Vector3::Dot(a, b);
  if (d > 1.0f - 1e-6f) return Identity();
  // For opposite directions both the cross product and 1 + d vanish, so any perpendicular axis
  // serves for the half turn. Right is crossed first, and Up takes over when a lies along Right.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // With an angle θ between them, c has length sin θ and 1 + d is 1 + cos θ, which stand in the
  // ratio of sin to cos of θ/2. Normalizing therefore gives the half-angle form without
  // trigonometry: at 90 degrees, lengths 1 and 1 become 0.707 each.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // Flipping b when the dot product is negative makes the blend take the shorter way round.
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return Quaternion{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t,
                    a.z + (b.z * sign - a.z) * t, a.w + (b.w * sign - a.w) * t}
      .Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b0, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = b0;
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close to d = 1 the sine below nears zero and the division loses precision; over so small an
  // arc the straight blend is nearly the same.
  if (d > 0.9995f) return Lerp(a, b, t);
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1 and turn at an even rate between.
  const float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // Rounding can push the dot product just past 1, where acos would give NaN.
  const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  // The dot product is the cosine of half the turn, hence the doubling. Turns below roughly 0.16
  // degrees count as zero.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
  const float angle = Angle(from, to);
  // Avoids dividing by zero and lands exactly on the target once the gap is negligible.
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a step of 30, t is 1/3. A negative step is clamped to 0 in Slerp and
  // stays at from.
  return Slerp(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::EulerAngles() const {
  // Rows of the rotation matrix R = Ry * Rx * Rz that the three angles need,
  // in double: near straight up or down the float error would be magnified.
  const double qx = x, qy = y, qz = z, qw = w;
  const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  const double m01 = 2.0 * (qx * qy - qw * qz);
  const double m02 = 2.0 * (qx * qz + qw * qy);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  // m12 is minus the sine of x; the clamp keeps rounding from taking asin out of its domain.
  const double sx = std::clamp(-m12, -1.0, 1.0);
  double ex, ey, ez;
  // Away from the poles cos x is a positive factor in both arguments of each atan2, so it cancels.
  // Near them it goes to zero and the angles would be noise.
  if (std::fabs(sx) < 0.999999) {
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    ex = sx > 0.0 ? M_PI * 0.5 : -M_PI * 0.5;
    // Looking at sx = 1, only y - z can be recovered, and at -1 only y + z. Euler(90, 50, 20) thus
    // comes back as (90, 30, 0), the same rotation.
    ey = sx > 0.0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    ez = 0.0;
  }
  constexpr double kDeg = 180.0 / M_PI;
  return {WrapDegrees(static_cast<float>(ex * kDeg)), WrapDegrees(static_cast<float>(ey * kDeg)),
          WrapDegrees(static_cast<float>(ez * kDeg))};
}

}  // namespace soccer
