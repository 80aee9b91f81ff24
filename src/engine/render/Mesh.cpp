/*
 * Measures a mesh, repairs its winding and checks its indices; IsValid is the only method that
 * tests indices against the vertex count, so OrientTriangles needs them in range beforehand.
 */
#include "engine/render/Mesh.h"

#include <utility>

namespace soccer {

Vector3 Mesh::BoundsMin() const {
  // An empty mesh reports a zero-size box at the origin.
  if (vertices.empty()) return Vector3::Zero();
  Vector3 r = vertices[0].position;
  for (const MeshVertex& v : vertices) r = Vector3::Min(r, v.position);
  return r;
}

Vector3 Mesh::BoundsMax() const {
  if (vertices.empty()) return Vector3::Zero();
  Vector3 r = vertices[0].position;
  for (const MeshVertex& v : vertices) r = Vector3::Max(r, v.position);
  return r;
}

void Mesh::OrientTriangles() {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const MeshVertex& a = vertices[indices[i]];
    const MeshVertex& b = vertices[indices[i + 1]];
    const MeshVertex& c = vertices[indices[i + 2]];
    const Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
    // Swapping two corners reverses the cross product. A zero dot product, as from a triangle
    // without area, leaves the order alone.
    if (Vector3::Dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(indices[i + 1], indices[i + 2]);
  }
}

bool Mesh::IsValid() const {
  if (indices.size() % 3 != 0) return false;
  for (uint32_t i : indices)
    if (i >= vertices.size()) return false;
  return true;
}

}  // namespace soccer
