#pragma once

#include <optional>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "physics/LayerMask.h"
#include "physics/RaycastHit.h"

namespace soccer {

class CharacterController;
class Collider;
class PhysicsScene;

// Overlaps, rays and the controller's sweeps against a PhysicsScene. Layer
// masks are tested on each broadphase candidate before any narrow phase, so
// the pitch and the walls cost nothing to a query on the ball's layer.
class SceneQuery {
 public:
  explicit SceneQuery(PhysicsScene& scene) : scene_(scene) {}

  int OverlapSphere(const Vector3& center, float radius, uint32_t mask, QueryTriggers triggers,
                    std::vector<Collider*>& out);
  int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation, uint32_t mask,
                 QueryTriggers triggers, std::vector<Collider*>& out);
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    uint32_t mask, QueryTriggers triggers);
  void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                  QueryTriggers triggers, std::vector<RaycastHit>& out);

  // --- for the character controller ---
  struct SweepHit {
    float distance = 0.0f;
    btVector3 normal{0, 1, 0};  // away from the surface, towards the capsule
    const btCollisionObject* object = nullptr;
  };
  // The first surface the controller's shape meets moving `distance` along
  // unit `direction` from `from`; surfaces it moves away from are skipped.
  bool Sweep(const CharacterController& controller, const btConvexShape& shape, const btTransform& from,
             const btVector3& direction, float distance, SweepHit& hit);
  // The deepest overlap of the controller's capsule (at its object's current
  // pose) with anything that blocks it: the push that gets it out.
  bool DeepestPenetration(const CharacterController& controller, btCollisionObject& capsule, btVector3& push);

 private:
  int Overlap(const btTransform& pose, uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out);

  PhysicsScene& scene_;
  btCollisionObject probe_;  // the query shape's stand-in, never in the world
};

}  // namespace soccer
