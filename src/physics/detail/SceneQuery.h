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

  // The exact tests for common shapes (on by default) are shortcuts past
  // Bullet's general narrow phase; switched off, everything goes to Bullet,
  // which is how tests check that both agree.
  void SetShortcuts(bool on) { shortcuts_ = on; }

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
  struct Blocker {
    btCollisionObject* object = nullptr;
    btVector3 min, max;  // exact bounds
  };
  // Starts a controller's move: remembers its shape and orientation and
  // collects what may stop it within `reach` of its shape with the feet at
  // `feet`; the sweeps that follow test only these.
  void BeginSweeps(const CharacterController& controller, const btConvexShape& shape, const btMatrix3x3& basis,
                   const btVector3& centerOffset, const btVector3& feet, float reach);
  // The first surface the shape meets moving `distance` along unit
  // `direction` with the feet starting at `feet`; surfaces it moves away
  // from are skipped.
  bool Sweep(const btVector3& feet, const btVector3& direction, float distance, SweepHit& hit);
  // The deepest overlap of the controller's capsule (at its object's current
  // pose) with anything that blocks it: the push that gets it out.
  bool DeepestPenetration(const CharacterController& controller, btCollisionObject& capsule, btVector3& push);

 private:
  struct QueryShape {
    bool sphere = false;  // else a box
    float radius = 0.0f;
    btVector3 half{0, 0, 0};
    btTransform pose;
  };
  int Overlap(const QueryShape& query, uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out);
  // The objects on the asked layers whose bounds meet lo … hi, from the
  // layer lists when they are short, else from the broadphase tree (or,
  // without walkTree, false: the caller walks the tree its own way).
  bool GatherCandidates(uint32_t mask, QueryTriggers triggers, const btVector3& lo, const btVector3& hi,
                        bool walkTree = true);
  template <class Traversal>
  void CastRay(Traversal& traversal, uint32_t mask, QueryTriggers triggers);
  bool Touches(const QueryShape& query, const btCollisionObject& object, const btCollisionShape& shape,
               const btTransform& pose, int part);

  PhysicsScene& scene_;
  bool shortcuts_ = true;
  btCollisionObject probe_;  // the query shape's stand-in, never in the world
  // The move in progress (BeginSweeps).
  std::vector<Blocker> blockers_;
  const CharacterController* mover_ = nullptr;
  const btConvexShape* moverShape_ = nullptr;
  btMatrix3x3 moverBasis_;
  btVector3 moverOffset_{0, 0, 0};  // feet to shape centre, in the world
  btVector3 moverExtent_{0, 0, 0};  // half size of the shape's bounds
  std::vector<btCollisionObject*> candidates_;
};

}  // namespace soccer
