/*
 * Turns particles and trail points into camera-facing triangles appended to one shared vertex and
 * index list. Both Add methods number their indices from the vertex count at entry, so calls can
 * be mixed freely between two Clears. Each checks the vertex limit before writing, so a shape goes
 * in whole or not at all.
 */
#include "client/EffectMesh.h"

#include <cmath>

namespace soccer {

void EffectMesh::Clear() {
  vertices_.clear();
  indices_.clear();
}

void EffectMesh::AddBillboard(const Vector3& centre, float size, float rollDeg, const Color& color,
                              const Vector3& cameraRight, const Vector3& cameraUp) {
  // Written as a negated test so that a NaN size is refused along with zero and negative ones.
  if (!(size > 0.0f) || vertices_.size() + 4 > kMaxVertices) return;
  const float r = rollDeg * Mathf::Deg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  // The roll turns both camera axes together: at 90 degrees right becomes cameraUp and up becomes
  // minus cameraRight, so the quad stays square.
  const Vector3 right = (cameraRight * c + cameraUp * s) * (0.5f * size);
  const Vector3 up = (cameraUp * c - cameraRight * s) * (0.5f * size);
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.push_back({centre - right - up, {0, 0}, color});
  vertices_.push_back({centre + right - up, {1, 0}, color});
  vertices_.push_back({centre + right + up, {1, 1}, color});
  vertices_.push_back({centre - right + up, {0, 1}, color});
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void EffectMesh::AddRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                           const std::vector<Color>& colors, const Vector3& eye) {
  const size_t n = points.size();
  if (n < 2 || widths.size() < n || colors.size() < n || vertices_.size() + 2 * n > kMaxVertices) return;
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  Vector3 lastSide = Vector3::Right();
  for (size_t i = 0; i < n; ++i) {
    // Along the line here, from the neighbours; across it, facing the eye.
    const Vector3 along = points[i + 1 < n ? i + 1 : i] - points[i > 0 ? i - 1 : i];
    // The cross product vanishes when the line points at the eye or neighbouring points coincide.
    Vector3 side = Vector3::Cross(along, eye - points[i]).Normalized();
    if (side == Vector3::Zero()) side = lastSide;  // seen end-on: keep the last good turn
    lastSide = side;
    const Vector3 half = side * (0.5f * widths[i]);
    // n is at least 2 here, so the division is sound; three points get 0, 0.5 and 1.
    const float v = static_cast<float>(i) / static_cast<float>(n - 1);
    vertices_.push_back({points[i] - half, {0, v}, colors[i]});
    vertices_.push_back({points[i] + half, {1, v}, colors[i]});
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const uint32_t a = base + 2 * i;
    // Points own vertex pairs: a and a + 1 here, a + 2 and a + 3 at the next point.
    indices_.insert(indices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

}  // namespace soccer
