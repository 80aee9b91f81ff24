#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace soccer {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

// Triangles in the mesh's local space. Each triangle (a, b, c) is wound so
// that Cross(b - a, c - a) points out of the surface, along its normals.
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  Vector3 BoundsMin() const;
  Vector3 BoundsMax() const;
  // Turns every triangle whose winding disagrees with its vertex normals, so
  // builders only have to get the normals right.
  void OrientTriangles();
  // False when an index points past the vertices or the count is not a multiple of 3.
  bool IsValid() const;
};

}  // namespace soccer
