#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace soccer {

class Collider;

// The Bullet side of one registered Rigidbody.
struct BodyProxy {
  static constexpr uint64_t kUnsynced = ~0ull;

  btEmptyShape empty;  // the shape of a body with no solid collider
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> parts;  // solid colliders; compound child i is parts[i]
  bool inWorld = false;
  bool kinematicInWorld = false;  // the group it was added with
  bool partsDirty = true;  // re-gather parts and rebuild the shape at the next structure pass
  uint64_t poseStamp = kUnsynced;
  btVector3 stepStartVelocity{0, 0, 0};  // for the impact speed of contacts
  int layer = 0;             // the body's own object's layer, as last read
  uint32_t partLayers = 0;   // the layers of its parts
};

}  // namespace soccer
