#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace soccer {

// A ribbon left behind a moving object: the positions it passed through in
// the last `time` seconds, oldest first, for the renderer to join. Time 0
// (or less) empties it at once.
class TrailRenderer : public Component {
 public:
  struct Point {
    Vector3 position;
    double time;  // World time when recorded
  };

  float time = 0.5f;  // seconds a point lives
  bool emitting = true;
  float startWidth = 0.2f;  // at the head (newest)
  float endWidth = 0.0f;    // at the tail (oldest)
  Color startColor = Color::White();
  Color endColor = Color::Clear();
  float minVertexDistance = 0.1f;  // no new point until the object has moved this far

  const std::vector<Point>& Points() const { return points_; }
  void Clear() { points_.clear(); }
  // Width and colour along the trail: 0 = head, 1 = tail.
  float WidthAt(float fraction) const { return Mathf::Lerp(startWidth, endWidth, fraction); }
  Color ColorAt(float fraction) const { return Color::Lerp(startColor, endColor, fraction); }

  // Records the object's position at `now` and drops expired points (LateUpdate does this).
  void Sample(double now);

 protected:
  void LateUpdate() override;

 private:
  std::vector<Point> points_;
};

}  // namespace soccer
