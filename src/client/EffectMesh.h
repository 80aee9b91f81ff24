#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace soccer {

struct EffectVertex {
  Vector3 position;
  Vector2 uv;  // into the soft round sprite: (0.5, 0.5) is its centre
  Color color;
};

// The frame's particles and trails as one triangle list in world space,
// built on the CPU and drawn with a single blended call: every quad and
// ribbon turns to face the camera.
class EffectMesh {
 public:
  void Clear();
  // A square of `size` metres centred on `centre`, in the camera's plane,
  // turned by `rollDeg` about the view axis.
  void AddBillboard(const Vector3& centre, float size, float rollDeg, const Color& color,
                    const Vector3& cameraRight, const Vector3& cameraUp);
  // A ribbon through the points (oldest first), `widths[i]` wide at point i
  // and coloured `colors[i]`, turned about its own line to face `eye`.
  // Fewer than two points draw nothing.
  void AddRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vector3& eye);

  const std::vector<EffectVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  bool Empty() const { return indices_.empty(); }

  // Most vertices a frame may hold; beyond it effects are dropped, not the frame.
  static constexpr size_t kMaxVertices = 1 << 18;

 private:
  std::vector<EffectVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace soccer
