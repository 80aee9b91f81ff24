#pragma once

#include <optional>
#include <string_view>

#include "engine/render/Mesh.h"

namespace soccer {

// The built-in shapes, all centred on their origin:
//   Box       1 × 1 × 1
//   Sphere    diameter 1
//   Capsule   height 2 along y, radius 0.5
//   Cylinder  height 2 along y, radius 0.5, capped
//   Plane     10 × 10 in x and z, facing up
//   Quad      1 × 1 in x and y, facing -z (towards a camera looking along +z)
//   Cone      height 1 along y (tip up), base radius 0.5, capped
enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad, Cone };

struct PrimitiveMesh {
  // Round shapes come in two levels of detail: Full, and Coarse for ones
  // drawn only a few pixels across (the same outline, fewer facets).
  enum class Detail { Full, Coarse };
  static Mesh Build(PrimitiveType type, Detail detail = Detail::Full);
  // Sphere, capsule, cylinder and cone: the shapes whose detail varies.
  static bool IsRound(PrimitiveType type);
  // "Box", "Sphere", ... as data files spell them; nothing for an unknown name.
  static std::optional<PrimitiveType> Parse(std::string_view name);
  static constexpr int kCount = 7;
};

}  // namespace soccer
