#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/math/Vector3.h"

namespace soccer {

class Rigidbody;

// Triangle storage a mesh shape points into; lives as long as the shape.
struct MeshStorage {
  std::vector<btScalar> vertices;  // x, y, z per vertex, scale applied
  std::vector<int> indices;        // three per triangle, all checked in range
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

// The Bullet side of one registered Collider. A collider is either a part
// of a Rigidbody's shape (`body` set, no object of its own) or a standalone
// object: a static collider, a trigger, or a character controller's capsule.
struct ColliderProxy {
  static constexpr uint64_t kUnsynced = ~0ull;

  std::unique_ptr<MeshStorage> mesh;  // before `shape`: the shape dies first
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset = btTransform::getIdentity();  // collider centre in its object's frame, scaled
  Vector3 builtScale{1, 1, 1};  // lossy scale the shape was built for
  bool shapeDirty = true;       // rebuild the shape (and its place) at the next structure pass

  std::unique_ptr<btCollisionObject> object;  // standalone only
  Rigidbody* body = nullptr;                  // the body this is a part of
  Rigidbody* attached = nullptr;              // nearest enabled body above (triggers too)
  bool follower = false;  // standalone but below a body or controller: follows it after each step
  // The body or controller this collider rides with (itself for a
  // controller), or null; parts of one mover never touch each other.
  const void* mover = nullptr;

  uint64_t poseStamp = kUnsynced;  // transform chain state of the last pose sync
  int layer = 0;                   // the object's layer as last read (each structure pass and step)
};

}  // namespace soccer
