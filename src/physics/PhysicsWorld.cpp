/*
 * Forwards the public physics calls of one World to the PhysicsScene it owns, after checking
 * layers and gravity. Query masks are unwrapped to plain bits on the way, and hits come back by
 * value or in a list the caller keeps. Once constructed, the object is registered as a World
 * system, and FixedStep is where the simulation advances.
 */
#include "physics/PhysicsWorld.h"

#include <string>

#include "engine/core/World.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

namespace {

bool ValidLayer(int layer) { return layer >= 0 && layer < kPhysicsLayerCount; }

}  // namespace

// The scene is built in the initialiser list, before AddSystem makes this object reachable for
// stepping.
PhysicsWorld::PhysicsWorld(World& world) : world_(world), scene_(std::make_unique<PhysicsScene>(world)) {
  world_.AddSystem(*this, kSystemOrder);
}

// The body runs before scene_ is destroyed, so the system is unregistered while its scene still
// exists.
PhysicsWorld::~PhysicsWorld() { world_.RemoveSystem(*this); }

Vector3 PhysicsWorld::Gravity() const { return scene_->Gravity(); }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
  // One NaN or infinite component rejects the whole vector and leaves the previous gravity in
  // force.
  if (std::isfinite(gravity.x) && std::isfinite(gravity.y) && std::isfinite(gravity.z)) scene_->SetGravity(gravity);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
    world_.log().Warning("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(layerA) + " and " +
                         std::to_string(layerB));
    return;
  }
  // The scene stores whether a pair collides, the opposite of `ignore`, hence the negation here
  // and in GetIgnoreLayerCollision.
  scene_->SetLayersCollide(layerA, layerB, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  // An out-of-range layer reads as not ignored, without the warning that the setter logs.
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return !scene_->LayersCollide(layerA, layerB);
}

LayerMask PhysicsWorld::LayerCollisionMask(int layer) const {
  return ValidLayer(layer) ? LayerMask(scene_->CollisionMask(layer)) : LayerMask::Nothing();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  scene_->query().OverlapSphere(center, radius, mask.value, triggers, out);
  return out;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results,
                                        LayerMask mask, QueryTriggers triggers) {
  return scene_->query().OverlapSphere(center, radius, mask.value, triggers, results);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& rotation, LayerMask mask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  scene_->query().OverlapBox(center, halfExtents, rotation, mask.value, triggers, out);
  return out;
}

int PhysicsWorld::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                                     std::vector<Collider*>& results, LayerMask mask, QueryTriggers triggers) {
  return scene_->query().OverlapBox(center, halfExtents, rotation, mask.value, triggers, results);
}

bool PhysicsWorld::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                            LayerMask mask, QueryTriggers triggers) {
  // Runs the full overlap query and tests its count. The hits go to the member buffer, whose
  // capacity can be reused by the next call, so two calls on the same PhysicsWorld must not run at
  // once.
  return scene_->query().OverlapBox(center, halfExtents, rotation, mask.value, triggers, checkScratch_) > 0;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
  return scene_->query().Raycast(origin, direction, maxDistance, mask.value, triggers);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  scene_->query().RaycastAll(origin, direction, maxDistance, mask.value, triggers, out);
  return out;
}

void PhysicsWorld::SyncTransforms() { scene_->SyncTransforms(); }

void PhysicsWorld::FixedStep(float dt) { scene_->Step(dt); }

}  // namespace soccer
