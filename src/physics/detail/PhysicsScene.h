#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/math/Vector3.h"
#include "physics/LayerMask.h"
#include "physics/detail/ContactTracker.h"
#include "physics/detail/SceneQuery.h"

namespace soccer {

class CharacterController;
class Collider;
class GameObject;
class LayerDispatcher;
class MaterialWorld;
class Rigidbody;
class Transform;
class World;

// Everything PhysicsWorld does, on the Bullet side: the Bullet world, the
// registry of colliders and bodies, the structure pass that turns them into
// Bullet objects, the Transform sync, the step and the contact reports.
//
// Bullet objects carry a user index saying what their user pointer is: a
// Collider (static, trigger, controller) or a Rigidbody.
class PhysicsScene {
 public:
  // Broadphase groups: which kinds of object may pair at all. Static things
  // never pair with each other or with kinematic things; triggers pair with
  // anything that moves.
  enum Group : int {
    kDynamicGroup = 1,
    kStaticGroup = 2,
    kKinematicGroup = 4,
    kTriggerGroup = 8,
    kControllerGroup = 16,
  };
  enum Owner : int { kOwnerCollider = 1, kOwnerBody = 2 };

  explicit PhysicsScene(World& world);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  World& world() const { return world_; }
  btDiscreteDynamicsWorld& bullet();
  SceneQuery& query() { return query_; }

  // --- layers ---
  // An object's layer is read when its colliders register and at every
  // step (or SyncTransforms); everything in between uses that reading.
  static int LayerOf(const GameObject& object);
  static int LayerOf(const btCollisionObject* object);
  // The Bullet objects with a collider on `layer`.
  const std::vector<btCollisionObject*>& ObjectsOnLayer(int layer) const { return layerObjects_[layer]; }
  bool LayersCollide(int a, int b) const { return ((collide_[a] >> b) & 1u) != 0; }
  void SetLayersCollide(int a, int b, bool collide);
  uint32_t CollisionMask(int layer) const { return collide_[layer]; }

  Vector3 Gravity() const { return gravity_; }
  void SetGravity(const Vector3& gravity) { gravity_ = gravity; }

  // --- registry (called by the components) ---
  uint64_t NextCreationIndex() { return ++creationCounter_; }
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  // The collider's shape or trigger flag changed: rebuild it at the next pass.
  void ShapeChanged(Collider& collider);
  void EnsureStructure() {
    if (structureDirty_) RebuildStructure();
  }

  // --- bodies (called by Rigidbody) ---
  // Flags, mass and broadphase group follow the body's kinematic switch and mass.
  void RefreshBody(Rigidbody& body);
  // The physics API moved the body: refresh its bounds and stamp its Transform.
  void BodyMoved(Rigidbody& body);
  // A controller moved (or teleported) its capsule.
  void ControllerMoved(CharacterController& controller, bool teleport);
  // A controller's move left it where it was.
  void ControllerStopped(CharacterController& controller);
  // A controller turned about its vertical axis.
  void ControllerTurned(CharacterController& controller);

  // --- the step ---
  void SyncTransforms();
  void Step(float dt);

  // --- from Bullet objects back to ours ---
  // The collider behind a Bullet object; `part` picks the child of a body
  // made of several colliders (-1 or out of range: its first part).
  Collider* ColliderOf(const btCollisionObject* object, int part) const;
  static Rigidbody* BodyOf(const btCollisionObject* object);
  static Collider* StandaloneOf(const btCollisionObject* object);
  // The body or controller an object moves with; null for plain statics.
  static const void* MoverOf(const btCollisionObject* object);
  // Whether a query on `mask` may find anything in this object.
  bool Admits(const btCollisionObject* object, uint32_t mask, QueryTriggers triggers) const;
  static bool Admits(const Collider& collider, uint32_t mask, QueryTriggers triggers);
  // Whether this object stops a controller's capsule.
  bool Blocks(const btCollisionObject* object, const CharacterController& controller) const;
  // The velocity of the thing a collider belongs to, for impact speeds.
  Vector3 VelocityOf(const Collider& collider) const;

  // A hash of a Transform chain's versions and parents: changes whenever the
  // world pose (or scale) can have changed.
  static uint64_t PoseStamp(const Transform& transform, const Transform* stopAt = nullptr);

 private:
  void RebuildStructure();
  Rigidbody* FindBodyFor(const Collider& collider) const;
  bool HasMovingAncestor(const Collider& collider) const;
  void CreateStandalone(Collider& collider);
  void DestroyStandalone(Collider& collider);
  void RemoveBodyFromWorld(Rigidbody& body);
  void AssembleBody(Rigidbody& body);
  void AddBodyToWorld(Rigidbody& body);
  void SyncCollider(Collider& collider);
  void RebuildLayerLists();
  void SyncBody(Rigidbody& body);
  btTransform ColliderWorldTransform(const Collider& collider) const;

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<LayerDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<MaterialWorld> dynamics_;

  std::array<uint32_t, kPhysicsLayerCount> collide_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  uint64_t creationCounter_ = 0;

  std::vector<Collider*> colliders_;  // registered, any order
  std::vector<Rigidbody*> bodies_;    // registered, any order
  std::vector<Collider*> followers_;  // standalone colliders below a body or controller
  bool structureDirty_ = false;
  std::array<std::vector<btCollisionObject*>, kPhysicsLayerCount> layerObjects_;
  bool layersDirty_ = false;

  SceneQuery query_;
  ContactTracker contacts_;
};

}  // namespace soccer
