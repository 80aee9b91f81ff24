/*
 * Each frame drops points older than the trail's lifetime before adding the current position, so
 * the list stays oldest first.
 */
#include "engine/effects/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

namespace {
// A long, slow trail must still not grow without end.
constexpr size_t kMaxPoints = 512;
}  // namespace

void TrailRenderer::LateUpdate() { Sample(world().time().time); }

void TrailRenderer::Sample(double now) {
  const float life = std::isfinite(time) ? time : 0.0f;
  if (life <= 0.0f) {
    points_.clear();
    return;
  }
  points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time > life; }),
                points_.end());
  if (!emitting) return;
  const Vector3 here = transform().Position();
  const float minDistance = std::max(0.0f, minVertexDistance);
  // Squared lengths are compared, so 0.1 means at least 0.01 squared. The first point after an
  // empty list goes in whatever the distance.
  if (points_.empty() || (points_.back().position - here).SqrMagnitude() >= minDistance * minDistance) {
    if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
    points_.push_back({here, now});
  }
}

}  // namespace soccer
