/*
 * Turns a collider's geometry and lossy scale into the Bullet shape and centre offset held by its
 * ColliderProxy. BuildColliderShape empties the proxy, builds the shape for the collider's kind,
 * then records the scale used and clears shapeDirty. Box, sphere and capsule sizes go through
 * Positive, while mesh vertices and the centre offset take the scale as given, so a negative scale
 * mirrors them. A mesh shape points into proxy.mesh, so that storage must outlive the shape.
 */
#include "physics/detail/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "physics/MeshCollider.h"
#include "physics/detail/BulletMath.h"
#include "physics/detail/ColliderProxy.h"

namespace soccer {

namespace {

// Degenerate sizes would make Bullet divide by zero; a hair of thickness keeps it sane.
constexpr float kMinExtent = 1e-4f;
constexpr float kDefaultMargin = 0.04f;

// Drops the sign and replaces NaN or infinity: -2 gives 2, while 0 gives kMinExtent.
float Positive(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinExtent) : kMinExtent; }

std::unique_ptr<btCollisionShape> BuildMesh(const MeshCollider& mesh, const Vector3& scale, ColliderProxy& proxy) {
  auto storage = std::make_unique<MeshStorage>();
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Indices();
  storage->vertices.reserve(vertices.size() * 3);
  for (const Vector3& v : vertices) {
    storage->vertices.push_back(v.x * scale.x);
    storage->vertices.push_back(v.y * scale.y);
    storage->vertices.push_back(v.z * scale.z);
  }
  const int vertexCount = static_cast<int>(vertices.size());
  // Seven indices make two triangles and the leftover is ignored. A triangle naming a vertex
  // outside the array is skipped whole, as Bullet would read past the data.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    storage->indices.insert(storage->indices.end(), {a, b, c});
  }
  if (storage->indices.empty()) return std::make_unique<btEmptyShape>();
  // Bullet keeps these pointers without copying the arrays, so neither vector may grow from here
  // on.
  storage->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(storage->indices.size() / 3), storage->indices.data(), static_cast<int>(3 * sizeof(int)),
      vertexCount, storage->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(storage->array.get(), true);
  proxy.mesh = std::move(storage);
  return shape;
}

}  // namespace

void BuildColliderShape(const Collider& collider, const Vector3& lossyScale, ColliderProxy& proxy) {
  const ColliderGeometry& g = collider.Geometry();
  const Vector3 s{Positive(lossyScale.x), Positive(lossyScale.y), Positive(lossyScale.z)};
  // The old shape goes first because it may still point into the old mesh storage.
  proxy.shape.reset();
  proxy.mesh.reset();

  switch (g.shape) {
    case ColliderShape::Box: {
      const btVector3 half(Positive(g.size.x) * 0.5f * s.x, Positive(g.size.y) * 0.5f * s.y,
                           Positive(g.size.z) * 0.5f * s.z);
      // Half extents of 0.5, 0.01 and 0.5 get a margin of 0.005.
      auto box = std::make_unique<btBoxShape>(half);
      // A thin box (a net, a board) must not lose its thickness to the margin.
      box->setMargin(std::min(kDefaultMargin, std::min({half.x(), half.y(), half.z()}) * 0.5f));
      proxy.shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere:
      // A sphere can't stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 1)
      // becomes 1.
      proxy.shape = std::make_unique<btSphereShape>(Positive(g.radius) * std::max({s.x, s.y, s.z}));
      break;
    case ColliderShape::Capsule:
    case ColliderShape::Controller: {
      // Bullet's capsule height leaves out the round caps: height 1.8 with radius 0.3 passes 1.2.
      // A capsule shorter than its two caps passes 0 and becomes a sphere.
      const float radius = Positive(g.radius) * std::max(s.x, s.z);
      const float height = Positive(g.height) * s.y;
      proxy.shape = std::make_unique<btCapsuleShape>(radius, std::max(height - 2.0f * radius, 0.0f));
      break;
    }
    case ColliderShape::Mesh:
      proxy.shape = BuildMesh(static_cast<const MeshCollider&>(collider), lossyScale, proxy);
      break;
  }
  proxy.offset.setIdentity();
  proxy.offset.setOrigin(ToBt(Vector3::Scale(g.center, lossyScale)));
  proxy.builtScale = lossyScale;
  proxy.shapeDirty = false;
}

}  // namespace soccer
