#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "physics/LayerMask.h"
#include "physics/RaycastHit.h"

namespace soccer {

class Collider;
class PhysicsScene;
class World;

// The physics of one World, reached as world.Service<PhysicsWorld>(). It
// hooks into the World's step at order 100, so each fixed step runs after
// every component's FixedUpdate: Transforms moved by game code are pulled
// in, drag is applied, the simulation advances, poses are written back to
// the Transforms, and contacts are reported to PhysicsListeners.
//
// Queries see the poses of the last step, plus whatever was moved through
// the physics API since (Rigidbody::SetPosition, CharacterController::Move
// and Teleport). Call SyncTransforms first to see Transforms moved directly.
// An object's `layer` is likewise read when its colliders register and at
// every step. Every query returns colliders in creation order
// (Collider::CreationIndex), so "the first one found" is the same on every
// peer and in every run. Layer masks are applied before any shape is
// tested: a query on the ball's layer never looks at the pitch or the walls.
class PhysicsWorld : public WorldSystem {
 public:
  static constexpr int kSystemOrder = 100;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 Gravity() const;
  void SetGravity(const Vector3& gravity);

  // The layer collision matrix: every pair of layers collides unless told
  // otherwise. Ignored pairs neither touch nor trigger. Layers outside
  // 0 … 31 are refused with a warning.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // The layers that collide with `layer`.
  LayerMask LayerCollisionMask(int layer) const;

  // Colliders overlapping a sphere or a box (touching counts), on the layers
  // of `mask`. The NonAlloc forms fill `results` (cleared first) and return
  // the count, so a caller can keep one buffer.
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                       LayerMask mask = LayerMask::Everything(),
                                       QueryTriggers triggers = QueryTriggers::Collide);
  int OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results,
                            LayerMask mask = LayerMask::Everything(),
                            QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                    const Quaternion& rotation = Quaternion::Identity(),
                                    LayerMask mask = LayerMask::Everything(),
                                    QueryTriggers triggers = QueryTriggers::Collide);
  int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                         std::vector<Collider*>& results, LayerMask mask = LayerMask::Everything(),
                         QueryTriggers triggers = QueryTriggers::Collide);
  // Whether any collider overlaps the box, as OverlapBox finds them; no list
  // is made (a check made every tick).
  bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                LayerMask mask = LayerMask::Everything(), QueryTriggers triggers = QueryTriggers::Collide);

  // The nearest hit along the ray (ties go to the earlier collider). A
  // collider the ray starts inside is not hit. `direction` need not be unit.
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                    float maxDistance = Mathf::Infinity,
                                    LayerMask mask = LayerMask::Everything(),
                                    QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider on the ray once, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance = Mathf::Infinity,
                                     LayerMask mask = LayerMask::Everything(),
                                     QueryTriggers triggers = QueryTriggers::Collide);

  // Pulls Transforms moved by game code into the physics now rather than at
  // the next step.
  void SyncTransforms();

  // WorldSystem: one simulation step of `dt` seconds.
  void FixedStep(float dt) override;

  World& world() const { return world_; }
  // The Bullet-side implementation, for the physics layer's own classes.
  PhysicsScene& Scene() { return *scene_; }

 private:
  World& world_;
  std::unique_ptr<PhysicsScene> scene_;
  std::vector<Collider*> checkScratch_;  // CheckBox's hits, kept between calls
};

}  // namespace soccer
