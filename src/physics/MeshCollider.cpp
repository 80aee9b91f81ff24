/*
 * Holds the vertex and index lists of a triangle mesh collider and has the shape rebuilt when they
 * are replaced.
 */
#include "physics/MeshCollider.h"

#include <utility>

namespace soccer {

MeshCollider::MeshCollider() : Collider(ColliderShape::Mesh) {}

MeshCollider::MeshCollider(std::vector<Vector3> vertices, std::vector<int> indices)
    : Collider(ColliderShape::Mesh), vertices_(std::move(vertices)), indices_(std::move(indices)) {}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // Comes after both assignments, so a rebuild never pairs new vertices with old indices.
  GeometryChanged();
}

}  // namespace soccer
