#include "physics/detail/SceneQuery.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/detail/BulletMath.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

namespace {

// Longer rays lose float precision in Bullet; the arena is far smaller.
constexpr float kMaxRayLength = 10000.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool ByCreation(const Collider* a, const Collider* b) { return a->CreationIndex() < b->CreationIndex(); }

// Collects the colliders a probe touches. The broadphase asks needsCollision
// first, so a candidate on a masked-out layer never reaches the narrow phase.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const PhysicsScene& scene, const btCollisionObject& probe, uint32_t mask, QueryTriggers triggers,
                  std::vector<Collider*>& out)
      : scene(scene), probe(probe), mask(mask), triggers(triggers), out(out) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return scene.Admits(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsProbe = w0->getCollisionObject() == &probe;
    const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = scene.ColliderOf(other, firstIsProbe ? index1 : index0);
    if (c && PhysicsScene::Admits(*c, mask, triggers)) out.push_back(c);
    return 0;
  }

  const PhysicsScene& scene;
  const btCollisionObject& probe;
  uint32_t mask;
  QueryTriggers triggers;
  std::vector<Collider*>& out;
};

// Which child of a compound a ray or sweep result is on, else -1.
int PartOf(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  if (!info || object->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return -1;
  return info->m_triangleIndex;
}

// Keeps the nearest admitted hit (or every one, for RaycastAll).
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const PhysicsScene& scene, uint32_t mask, QueryTriggers triggers, bool all)
      : scene(scene), mask(mask), triggers(triggers), all(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return scene.Admits(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* object = r.m_collisionObject;
    Collider* c = scene.ColliderOf(object, PartOf(object, r.m_localShapeInfo));
    if (!c || !PhysicsScene::Admits(*c, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Hit hit{r.m_hitFraction, normal, c};
    if (all) {
      hits.push_back(hit);
      return m_closestHitFraction;
    }
    if (hits.empty() || hit.fraction < hits[0].fraction ||
        (hit.fraction == hits[0].fraction && ByCreation(c, hits[0].collider))) {
      hits.assign(1, hit);
      m_closestHitFraction = hit.fraction;
      m_collisionObject = object;
    }
    return m_closestHitFraction;
  }

  struct Hit {
    float fraction;
    btVector3 normal;
    Collider* collider;
  };
  const PhysicsScene& scene;
  uint32_t mask;
  QueryTriggers triggers;
  bool all;
  std::vector<Hit> hits;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const PhysicsScene& scene, const CharacterController& controller, const btVector3& direction)
      : scene(scene), controller(controller), direction(direction) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return scene.Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), controller);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 normal = normalInWorldSpace
                           ? r.m_hitNormalLocal
                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Leaving or grazing a surface is not a hit: that is how the capsule
    // slides along walls and steps off the ground.
    if (normal.dot(direction) > -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      hit.normal = normal.normalized();
      hit.object = r.m_hitCollisionObject;
    }
    return m_closestHitFraction;
  }

  const PhysicsScene& scene;
  const CharacterController& controller;
  btVector3 direction;
  SceneQuery::SweepHit hit;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  PenetrationCallback(const PhysicsScene& scene, const CharacterController& controller,
                      const btCollisionObject& capsule)
      : scene(scene), controller(controller), capsule(capsule) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return scene.Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), controller);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = -cp.getDistance();
    if (depth <= deepest) return 0;
    deepest = depth;
    // The normal points from the second object towards the first.
    push = (w0->getCollisionObject() == &capsule ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
    return 0;
  }

  const PhysicsScene& scene;
  const CharacterController& controller;
  const btCollisionObject& capsule;
  float deepest = 1e-4f;  // shallower overlaps are contact, not penetration
  btVector3 push{0, 0, 0};
};

}  // namespace

int SceneQuery::Overlap(const btTransform& pose, uint32_t mask, QueryTriggers triggers,
                        std::vector<Collider*>& out) {
  out.clear();
  scene_.EnsureStructure();
  probe_.setWorldTransform(pose);
  OverlapCallback callback(scene_, probe_, mask, triggers, out);
  scene_.bullet().contactTest(&probe_, callback);
  std::sort(out.begin(), out.end(), ByCreation);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  probe_.setCollisionShape(nullptr);
  return static_cast<int>(out.size());
}

int SceneQuery::OverlapSphere(const Vector3& center, float radius, uint32_t mask, QueryTriggers triggers,
                              std::vector<Collider*>& out) {
  if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f || mask == 0) {
    out.clear();
    return 0;
  }
  btSphereShape sphere(std::max(radius, 1e-4f));
  probe_.setCollisionShape(&sphere);
  return Overlap(btTransform(btQuaternion::getIdentity(), ToBt(center)), mask, triggers, out);
}

int SceneQuery::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                           uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out) {
  if (!Finite(center) || !Finite(halfExtents) || mask == 0) {
    out.clear();
    return 0;
  }
  const btVector3 half(std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
                       std::max(std::fabs(halfExtents.z), 1e-4f));
  btBoxShape box(half);
  // Bullet rounds a box's edges by its margin; a query box stays sharp.
  box.setMargin(std::min(0.005f, std::min({half.x(), half.y(), half.z()}) * 0.5f));
  probe_.setCollisionShape(&box);
  return Overlap(ToBt(center, rotation.Normalized()), mask, triggers, out);
}

std::optional<RaycastHit> SceneQuery::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                              uint32_t mask, QueryTriggers triggers) {
  const Vector3 dir = direction.Normalized();
  if (!Finite(origin) || dir == Vector3::Zero() || !(maxDistance > 0.0f) || mask == 0) return std::nullopt;
  const float length = std::min(maxDistance, kMaxRayLength);
  scene_.EnsureStructure();
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback callback(scene_, mask, triggers, false);
  scene_.bullet().rayTest(from, to, callback);
  if (callback.hits.empty()) return std::nullopt;
  const auto& h = callback.hits[0];
  RaycastHit hit;
  hit.distance = h.fraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(h.normal.normalized());
  hit.collider = h.collider;
  hit.rigidbody = h.collider->AttachedRigidbody();
  return hit;
}

void SceneQuery::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                            QueryTriggers triggers, std::vector<RaycastHit>& out) {
  out.clear();
  const Vector3 dir = direction.Normalized();
  if (!Finite(origin) || dir == Vector3::Zero() || !(maxDistance > 0.0f) || mask == 0) return;
  const float length = std::min(maxDistance, kMaxRayLength);
  scene_.EnsureStructure();
  RayCallback callback(scene_, mask, triggers, true);
  scene_.bullet().rayTest(ToBt(origin), ToBt(origin + dir * length), callback);
  auto& hits = callback.hits;
  // One hit per collider (a mesh reports every triangle), nearest first.
  std::sort(hits.begin(), hits.end(), [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    if (a.collider != b.collider) return ByCreation(a.collider, b.collider);
    return a.fraction < b.fraction;
  });
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const RayCallback::Hit& a, const RayCallback::Hit& b) { return a.collider == b.collider; }),
             hits.end());
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RayCallback::Hit& a, const RayCallback::Hit& b) { return a.fraction < b.fraction; });
  for (const auto& h : hits) {
    RaycastHit hit;
    hit.distance = h.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(h.normal.normalized());
    hit.collider = h.collider;
    hit.rigidbody = h.collider->AttachedRigidbody();
    out.push_back(hit);
  }
}

bool SceneQuery::Sweep(const CharacterController& controller, const btConvexShape& shape, const btTransform& from,
                       const btVector3& direction, float distance, SweepHit& hit) {
  if (distance <= 1e-6f) return false;
  btTransform to = from;
  to.setOrigin(from.getOrigin() + direction * distance);
  SweepCallback callback(scene_, controller, direction);
  scene_.bullet().convexSweepTest(&shape, from, to, callback, 0.0f);
  if (!callback.hasHit()) return false;
  hit = callback.hit;
  hit.distance = callback.m_closestHitFraction * distance;
  return true;
}

bool SceneQuery::DeepestPenetration(const CharacterController& controller, btCollisionObject& capsule,
                                    btVector3& push) {
  PenetrationCallback callback(scene_, controller, capsule);
  scene_.bullet().contactTest(&capsule, callback);
  push = callback.push;
  return callback.push.length2() > 0;
}

}  // namespace soccer
