#pragma once

#include <vector>

#include "physics/Collider.h"

namespace soccer {

// A static triangle mesh (stands, curved walls). It never becomes part of a
// dynamic body: under a Rigidbody it only follows the body, like a trigger.
// Triangles whose indices fall outside the vertex list are dropped.
class MeshCollider : public Collider {
 public:
  MeshCollider();
  MeshCollider(std::vector<Vector3> vertices, std::vector<int> indices);

  void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
  const std::vector<Vector3>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<int> indices_;
};

}  // namespace soccer
