#include "physics/detail/SceneQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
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

// Bullet's own narrow phase for a pair the exact tests do not cover: only
// whether the two touch.
struct TouchResult : btManifoldResult {
  TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (depth <= 0) touched = true;
  }
  bool touched = false;
};

// Gathers the broadphase candidates of a query the tree way.
struct CandidateGather : btBroadphaseAabbCallback {
  CandidateGather(const PhysicsScene& scene, uint32_t mask, QueryTriggers triggers,
                  std::vector<btCollisionObject*>& out)
      : scene(scene), mask(mask), triggers(triggers), out(out) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (scene.Admits(object, mask, triggers)) out.push_back(object);
    return true;
  }
  const PhysicsScene& scene;
  uint32_t mask;
  QueryTriggers triggers;
  std::vector<btCollisionObject*>& out;
};

float SegmentPointDistance2(const btVector3& a, const btVector3& b, const btVector3& p) {
  const btVector3 ab = b - a;
  const float len2 = ab.length2();
  const float t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (a + ab * t - p).length2();
}

// Exact touch tests for a query sphere against the primitive shapes; -1
// when the shape is not one of them.
int SphereTouches(const btVector3& c, float r, const btCollisionShape& shape, const btTransform& t) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const float sum = r + static_cast<const btSphereShape&>(shape).getRadius();
      return (c - t.getOrigin()).length2() <= sum * sum;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      const btVector3 local = (c - t.getOrigin()) * t.getBasis();
      btVector3 nearest = local;
      nearest.setMax(-half);
      nearest.setMin(half);
      return (local - nearest).length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btVector3 axis = t.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
      const float sum = r + capsule.getRadius();
      return SegmentPointDistance2(t.getOrigin() - axis, t.getOrigin() + axis, c) <= sum * sum;
    }
    default:
      return -1;
  }
}

// Squared distance from the segment a→b to the box of half extents `half`
// centred on the origin. Along the segment the distance to the box is a
// convex piecewise quadratic whose pieces change where the segment crosses
// a face plane; each piece has its minimum in closed form.
float SegmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& half) {
  const btVector3 d = b - a;
  float cuts[8] = {0.0f, 1.0f};
  int count = 2;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) continue;
    for (const float plane : {-half[i], half[i]}) {
      const float t = (plane - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[count++] = t;
    }
  }
  for (int i = 1; i < count; ++i)  // at most eight: an insertion sort
    for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
  float best = std::numeric_limits<float>::max();
  for (int k = 0; k + 1 < count; ++k) {
    const float t0 = cuts[k], t1 = cuts[k + 1];
    const btVector3 mid = a + d * (0.5f * (t0 + t1));
    // On this piece each axis is below, inside or above the box: outside
    // ones add (a + t·d − face)², a quadratic A t² + B t + C.
    float qa = 0.0f, qb = 0.0f, qc = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (mid[i] >= -half[i] && mid[i] <= half[i]) continue;
      const float offset = a[i] - (mid[i] > half[i] ? half[i] : -half[i]);
      qa += d[i] * d[i];
      qb += 2.0f * d[i] * offset;
      qc += offset * offset;
    }
    const float t = qa > 0.0f ? std::clamp(-qb / (2.0f * qa), t0, t1) : t0;
    best = std::min(best, std::max((qa * t + qb) * t + qc, 0.0f));
  }
  return best;
}

// An exact touch test for a query box against a capsule; -1 for other shapes.
int BoxTouches(const btVector3& half, const btTransform& box, const btCollisionShape& shape, const btTransform& t) {
  if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return -1;
  const auto& capsule = static_cast<const btCapsuleShape&>(shape);
  const btVector3 axis = t.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
  const btTransform toBox = box.inverse();
  const float r = capsule.getRadius();
  return SegmentBoxDistance2(toBox(t.getOrigin() - axis), toBox(t.getOrigin() + axis), half) <= r * r;
}

// Which child of a compound a ray or sweep result is on, else -1.
int PartOf(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  if (!info || object->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return -1;
  return info->m_triangleIndex;
}

// Keeps the nearest admitted hit, or with `all` every one.
struct RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    float fraction;
    btVector3 normal;
    Collider* collider;
  };

  RayCallback(const PhysicsScene& scene, uint32_t mask, QueryTriggers triggers, std::vector<Hit>* all)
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
    const Hit hit{r.m_hitFraction, normal, c};
    if (all) {
      all->push_back(hit);
      return m_closestHitFraction;
    }
    if (!best.collider || hit.fraction < best.fraction ||
        (hit.fraction == best.fraction && ByCreation(c, best.collider))) {
      best = hit;
      m_closestHitFraction = hit.fraction;
      m_collisionObject = object;
    }
    return m_closestHitFraction;
  }

  const PhysicsScene& scene;
  uint32_t mask;
  QueryTriggers triggers;
  std::vector<Hit>* all;
  Hit best{1.0f, btVector3(0, 0, 0), nullptr};
};

// Walks the broadphase along a ray like Bullet's rayTest, but meets boxes
// and spheres, most of an arena, exactly instead of through Bullet's
// iterative convex cast. A ray starting inside a shape does not hit it,
// as with Bullet's casts. Other shapes go to Bullet's rayTestSingle.
struct RayTraversal : btBroadphaseRayCallback {
  RayTraversal(const btVector3& from, const btVector3& to, RayCallback& result, bool exact)
      : from(from), to(to), result(result), exact(exact) {
    rayFrom.setIdentity();
    rayFrom.setOrigin(from);
    rayTo.setIdentity();
    rayTo.setOrigin(to);
    const btVector3 path = to - from;
    const btVector3 dir = path.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(path);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(object->getBroadphaseHandle())) return true;
    Test(*object);
    return true;
  }

  void Test(btCollisionObject& obj) {
    btCollisionObject* object = &obj;
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& t = object->getWorldTransform();
    const int type = shape->getShapeType();
    if (exact && type == BOX_SHAPE_PROXYTYPE) {
      Box(*object, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t);
    } else if (exact && type == SPHERE_SHAPE_PROXYTYPE) {
      Sphere(*object, static_cast<const btSphereShape*>(shape)->getRadius(), t.getOrigin());
    } else {
      btCollisionWorld::rayTestSingle(rayFrom, rayTo, object, shape, t, result);
    }
  }

  void Offer(const btCollisionObject& object, float fraction, const btVector3& normal) {
    if (fraction >= result.m_closestHitFraction) return;
    btCollisionWorld::LocalRayResult r(&object, nullptr, normal, fraction);
    result.addSingleResult(r, true);
  }

  // Slabs in the box's frame.
  void Box(const btCollisionObject& object, const btVector3& half, const btTransform& t) {
    const btMatrix3x3& basis = t.getBasis();
    const btVector3 o = (from - t.getOrigin()) * basis;
    const btVector3 d = (to - from) * basis;
    float enter = 0, exit = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (std::fabs(o[i]) > half[i]) return;
        continue;
      }
      float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      if (t1 > enter) {
        enter = t1;
        axis = i;
      }
      exit = std::min(exit, t2);
      if (enter > exit) return;
    }
    if (axis < 0) return;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    Offer(object, enter, basis * n);
  }

  void Sphere(const btCollisionObject& object, float radius, const btVector3& center) {
    const btVector3 d = to - from, m = from - center;
    const float a = d.length2(), b = m.dot(d), c = m.length2() - radius * radius;
    if (c <= 0 || b >= 0) return;  // starts inside, or points away
    const float disc = b * b - a * c;
    if (disc < 0) return;
    const float fraction = (-b - std::sqrt(disc)) / a;
    if (fraction > 1) return;
    Offer(object, fraction, (m + d * fraction).normalized());
  }

  btVector3 from, to;
  btTransform rayFrom, rayTo;
  RayCallback& result;
  bool exact;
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

// Collects what may stop the controller near its capsule, once per move:
// every sweep of that move then tests this short list instead of walking
// the broadphase again.
struct BlockerGather : btBroadphaseAabbCallback {
  BlockerGather(const PhysicsScene& scene, const CharacterController& controller,
                std::vector<SceneQuery::Blocker>& out)
      : scene(scene), controller(controller), out(out) {}

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!scene.Blocks(object, controller)) return true;
    SceneQuery::Blocker b;
    b.object = object;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), b.min, b.max);
    out.push_back(b);
    return true;
  }

  const PhysicsScene& scene;
  const CharacterController& controller;
  std::vector<SceneQuery::Blocker>& out;
};

// --- exact sweeps for an upright capsule, the common cases of the controller ---
//
// Each returns true when it settled the candidate (hit or clean miss) and
// false when the case is not its own (a tilted box, a cap meeting an edge,
// a start already inside), which then goes to Bullet's convex cast.

bool Upright(const btTransform& t) { return t.getBasis()[1][1] > 1 - 1e-6f; }
bool Level(const btTransform& t) { return std::fabs(t.getBasis()[1][1]) > 1 - 1e-6f; }

void Report(SweepCallback& result, const btCollisionObject& object, float fraction, const btVector3& normal) {
  if (fraction < result.m_closestHitFraction && normal.dot(result.direction) < -1e-4f) {
    result.m_closestHitFraction = fraction;
    result.hit.normal = normal;
    result.hit.object = &object;
  }
}

// Straight down onto the top face of a level box, the lowest point of the
// capsule above that face and inside its outline: the probe every
// footballer makes every step.
bool DownOntoLevelBox(const btCapsuleShape& capsule, const btTransform& from, float distance,
                      const btCollisionObject& object, SweepCallback& result) {
  const btTransform& t = object.getWorldTransform();
  const btMatrix3x3& basis = t.getBasis();
  const btVector3 half = static_cast<const btBoxShape*>(object.getCollisionShape())->getHalfExtentsWithMargin();
  const btVector3 feet = from.getOrigin() - btVector3(0, capsule.getHalfHeight(), 0);
  const btVector3 local = (feet - t.getOrigin()) * basis;  // into the box frame
  const float ox = std::max(std::fabs(local.x()) - half.x(), 0.0f), oz = std::max(std::fabs(local.z()) - half.z(), 0.0f);
  const float r = capsule.getRadius();
  if (ox * ox + oz * oz >= r * r) return true;  // beside the box: a vertical move never meets it
  if (ox > 0 || oz > 0) return false;           // over an edge
  const float gap = feet.y() - capsule.getRadius() - (t.getOrigin().y() + half.y());
  if (gap < 0) return false;
  if (gap <= distance) Report(result, object, gap / distance, btVector3(0, 1, 0));
  return true;
}

// A 2D ray from p along unit d against a rectangle of half sizes (hx, hz)
// grown by r (a rounded rectangle). -1: p is inside; 0: miss; 1: hit at t
// with outward normal n.
int RayRoundedRect(float px, float pz, float dx, float dz, float hx, float hz, float r, float& t, float& nx,
                   float& nz) {
  const float ox = std::max(std::fabs(px) - hx, 0.0f), oz = std::max(std::fabs(pz) - hz, 0.0f);
  if (ox * ox + oz * oz < r * r * (1 - 1e-4f)) return -1;
  float enter = -Mathf::Infinity, exit = Mathf::Infinity;
  int axis = -1;
  const float p[2] = {px, pz}, d[2] = {dx, dz}, e[2] = {hx + r, hz + r};
  for (int i = 0; i < 2; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(p[i]) > e[i]) return 0;
      continue;
    }
    float t1 = (-e[i] - p[i]) / d[i], t2 = (e[i] - p[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    exit = std::min(exit, t2);
  }
  if (enter > exit || exit < 0) return 0;
  enter = std::max(enter, 0.0f);
  const float qx = px + dx * enter, qz = pz + dz * enter;
  if (std::fabs(qx) > hx && std::fabs(qz) > hz) {
    // In a corner square: the rounded corner is a circle.
    const float cx = qx > 0 ? hx : -hx, cz = qz > 0 ? hz : -hz;
    const float mx = px - cx, mz = pz - cz;
    const float b = mx * dx + mz * dz, c = mx * mx + mz * mz - r * r;
    const float disc = b * b - c;
    if (disc < 0) return 0;
    t = std::max(-b - std::sqrt(disc), 0.0f);
    nx = (px + dx * t - cx) / r;
    nz = (pz + dz * t - cz) / r;
    return 1;
  }
  t = enter;
  nx = axis == 0 ? (qx > 0 ? 1.0f : -1.0f) : 0.0f;
  nz = axis == 1 ? (qz > 0 ? 1.0f : -1.0f) : 0.0f;
  return 1;
}

// Sideways against a level box that spans some height of the capsule's
// axis: the contact is on the capsule's side, so in the plane it is a
// circle of the capsule's radius against the box's outline.
bool SidewaysIntoLevelBox(const btCapsuleShape& capsule, const btTransform& from, const btVector3& direction,
                          float distance, const btCollisionObject& object, SweepCallback& result) {
  const btTransform& t = object.getWorldTransform();
  const btVector3 half = static_cast<const btBoxShape*>(object.getCollisionShape())->getHalfExtentsWithMargin();
  const float center = from.getOrigin().y(), h = capsule.getHalfHeight(), reach = h + capsule.getRadius();
  const float top = t.getOrigin().y() + half.y(), bottom = t.getOrigin().y() - half.y();
  if (top < center - reach || bottom > center + reach) return true;  // wholly below or above: never met
  if (top < center - h || bottom > center + h) return false;          // only a cap can meet it
  const btMatrix3x3& basis = t.getBasis();
  const btVector3 p = (from.getOrigin() - t.getOrigin()) * basis;
  const btVector3 d = direction * basis;
  float hitT, nx, nz;
  const int r = RayRoundedRect(p.x(), p.z(), d.x(), d.z(), half.x(), half.z(), capsule.getRadius(), hitT, nx, nz);
  if (r < 0) return false;
  if (r > 0 && hitT <= distance) Report(result, object, hitT / distance, basis * btVector3(nx, 0, nz));
  return true;
}

// Sideways against another upright capsule whose axis overlaps ours in
// height: in the plane, a circle of both radii.
bool SidewaysIntoCapsule(const btCapsuleShape& capsule, const btTransform& from, const btVector3& direction,
                         float distance, const btCollisionObject& object, SweepCallback& result) {
  const auto& other = static_cast<const btCapsuleShape&>(*object.getCollisionShape());
  if (other.getUpAxis() != 1) return false;
  const btVector3& c = object.getWorldTransform().getOrigin();
  const float center = from.getOrigin().y(), r = capsule.getRadius() + other.getRadius();
  const float gap = std::fabs(c.y() - center) - other.getHalfHeight() - capsule.getHalfHeight();
  if (gap > r) return true;   // one wholly above the other: never met sideways
  if (gap > 0) return false;  // caps meet caps
  const float mx = from.getOrigin().x() - c.x(), mz = from.getOrigin().z() - c.z();
  const float cc = mx * mx + mz * mz - r * r;
  if (cc < 0) return false;  // already overlapping: let Bullet judge
  const float b = mx * direction.x() + mz * direction.z();
  const float disc = b * b - cc;
  if (b >= 0 || disc < 0) return true;  // moving away, or passing by
  const float hitT = -b - std::sqrt(disc);
  if (hitT <= distance)
    Report(result, object, hitT / distance,
           btVector3(mx + direction.x() * hitT, 0, mz + direction.z() * hitT) / r);
  return true;
}

bool ExactSweep(const btConvexShape& shape, const btTransform& from, const btVector3& direction, float distance,
                const btCollisionObject& object, SweepCallback& result) {
  if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE || !Upright(from)) return false;
  const auto& capsule = static_cast<const btCapsuleShape&>(shape);
  if (capsule.getUpAxis() != 1) return false;
  const int type = object.getCollisionShape()->getShapeType();
  const btTransform& t = object.getWorldTransform();
  if (type == BOX_SHAPE_PROXYTYPE && Level(t)) {
    if (direction.y() < -1 + 1e-6f) return DownOntoLevelBox(capsule, from, distance, object, result);
    if (direction.y() == 0) return SidewaysIntoLevelBox(capsule, from, direction, distance, object, result);
  } else if (type == CAPSULE_SHAPE_PROXYTYPE && Upright(t)) {
    if (direction.y() == 0) return SidewaysIntoCapsule(capsule, from, direction, distance, object, result);
    if (direction.x() == 0 && direction.z() == 0) {
      // Straight up or down next to another footballer: never meets it.
      const auto& other = static_cast<const btCapsuleShape&>(*object.getCollisionShape());
      const btVector3 d = from.getOrigin() - t.getOrigin();
      const float r = capsule.getRadius() + other.getRadius();
      return other.getUpAxis() == 1 && d.x() * d.x() + d.z() * d.z() >= r * r;
    }
  }
  return false;
}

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

// Few colliders on the asked layers (the ball's layer: one or two) are
// tested straight from the layer lists; many go through the broadphase tree.
constexpr size_t kLayerListLimit = 24;

bool SceneQuery::GatherCandidates(uint32_t mask, QueryTriggers triggers, const btVector3& lo, const btVector3& hi,
                                  bool walkTree) {
  candidates_.clear();
  size_t listed = 0;
  for (uint32_t m = mask; m; m &= m - 1) listed += scene_.ObjectsOnLayer(__builtin_ctz(m)).size();
  if (listed > kLayerListLimit) {
    if (!walkTree) return false;
    CandidateGather gather(scene_, mask, triggers, candidates_);
    scene_.bullet().getBroadphase()->aabbTest(lo, hi, gather);
    return true;
  }
  for (uint32_t m = mask; m; m &= m - 1) {
    for (btCollisionObject* object : scene_.ObjectsOnLayer(__builtin_ctz(m))) {
      const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
      if (!proxy || !TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, lo, hi)) continue;
      if (scene_.Admits(object, mask, triggers)) candidates_.push_back(object);
    }
  }
  // A body with parts on two asked layers is listed twice.
  std::sort(candidates_.begin(), candidates_.end());
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
  return true;
}

bool SceneQuery::Touches(const QueryShape& query, const btCollisionObject& object, const btCollisionShape& shape,
                         const btTransform& pose, int part) {
  int exact = -1;
  if (shortcuts_ && query.sphere) {
    exact = SphereTouches(query.pose.getOrigin(), query.radius, shape, pose);
  } else if (shortcuts_ && shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    // A box query against a sphere: the sphere against the box.
    btBoxShape box(query.half);
    exact = SphereTouches(pose.getOrigin(), static_cast<const btSphereShape&>(shape).getRadius(), box, query.pose);
  } else if (shortcuts_) {
    exact = BoxTouches(query.half, query.pose, shape, pose);
  }
  if (exact >= 0) return exact > 0;

  // The probe's Bullet shape is made only here, where Bullet needs one.
  btSphereShape sphere(query.radius);
  btBoxShape box(query.half);
  // Bullet rounds a box's edges by its margin; a query box stays sharp.
  box.setMargin(std::min(0.005f, std::min({query.half.x(), query.half.y(), query.half.z()}) * 0.5f));
  probe_.setCollisionShape(query.sphere ? static_cast<btCollisionShape*>(&sphere) : &box);
  probe_.setWorldTransform(query.pose);
  btCollisionObjectWrapper a(nullptr, probe_.getCollisionShape(), &probe_, query.pose, -1, -1);
  btCollisionObjectWrapper b(nullptr, &shape, &object, pose, -1, part);
  btDispatcher* dispatcher = scene_.bullet().getDispatcher();
  btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
  if (!algorithm) return false;
  TouchResult result(&a, &b);
  algorithm->processCollision(&a, &b, scene_.bullet().getDispatchInfo(), &result);
  algorithm->~btCollisionAlgorithm();
  dispatcher->freeCollisionAlgorithm(algorithm);
  probe_.setCollisionShape(nullptr);
  return result.touched;
}

int SceneQuery::Overlap(const QueryShape& query, uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out) {
  out.clear();
  scene_.EnsureStructure();
  btVector3 extent(query.radius, query.radius, query.radius);
  if (!query.sphere) {
    const btMatrix3x3 a = query.pose.getBasis().absolute();
    extent = btVector3(a[0].dot(query.half), a[1].dot(query.half), a[2].dot(query.half));
  }
  GatherCandidates(mask, triggers, query.pose.getOrigin() - extent, query.pose.getOrigin() + extent);
  for (btCollisionObject* object : candidates_) {
    const btCollisionShape& shape = *object->getCollisionShape();
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        Collider* c = scene_.ColliderOf(object, i);
        if (!c || !PhysicsScene::Admits(*c, mask, triggers)) continue;
        const btTransform pose = object->getWorldTransform() * compound.getChildTransform(i);
        if (Touches(query, *object, *compound.getChildShape(i), pose, i)) out.push_back(c);
      }
      continue;
    }
    Collider* c = scene_.ColliderOf(object, -1);
    if (c && PhysicsScene::Admits(*c, mask, triggers) && Touches(query, *object, shape, object->getWorldTransform(), -1))
      out.push_back(c);
  }
  std::sort(out.begin(), out.end(), ByCreation);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return static_cast<int>(out.size());
}

int SceneQuery::OverlapSphere(const Vector3& center, float radius, uint32_t mask, QueryTriggers triggers,
                              std::vector<Collider*>& out) {
  if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f || mask == 0) {
    out.clear();
    return 0;
  }
  QueryShape query;
  query.sphere = true;
  query.radius = std::max(radius, 1e-4f);
  query.pose = btTransform(btQuaternion::getIdentity(), ToBt(center));
  return Overlap(query, mask, triggers, out);
}

int SceneQuery::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                           uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out) {
  if (!Finite(center) || !Finite(halfExtents) || mask == 0) {
    out.clear();
    return 0;
  }
  QueryShape query;
  query.half.setValue(std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
                      std::max(std::fabs(halfExtents.z), 1e-4f));
  query.pose = ToBt(center, rotation.Normalized());
  return Overlap(query, mask, triggers, out);
}

template <class Traversal>
void SceneQuery::CastRay(Traversal& traversal, uint32_t mask, QueryTriggers triggers) {
  btVector3 lo = traversal.from, hi = traversal.from;
  lo.setMin(traversal.to);
  hi.setMax(traversal.to);
  if (!GatherCandidates(mask, triggers, lo, hi, false)) {
    scene_.bullet().getBroadphase()->rayTest(traversal.from, traversal.to, traversal);
    return;
  }
  for (btCollisionObject* object : candidates_) traversal.Test(*object);
}

std::optional<RaycastHit> SceneQuery::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                              uint32_t mask, QueryTriggers triggers) {
  const Vector3 dir = direction.Normalized();
  if (!Finite(origin) || !Finite(direction) || dir == Vector3::Zero() || !(maxDistance > 0.0f) || mask == 0)
    return std::nullopt;
  const float length = std::min(maxDistance, kMaxRayLength);
  scene_.EnsureStructure();
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback callback(scene_, mask, triggers, nullptr);
  RayTraversal traversal(from, to, callback, shortcuts_);
  CastRay(traversal, mask, triggers);
  if (!callback.best.collider) return std::nullopt;
  const auto& h = callback.best;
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
  if (!Finite(origin) || !Finite(direction) || dir == Vector3::Zero() || !(maxDistance > 0.0f) || mask == 0) return;
  const float length = std::min(maxDistance, kMaxRayLength);
  scene_.EnsureStructure();
  std::vector<RayCallback::Hit> hits;
  RayCallback callback(scene_, mask, triggers, &hits);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayTraversal traversal(from, to, callback, shortcuts_);
  CastRay(traversal, mask, triggers);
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

void SceneQuery::BeginSweeps(const CharacterController& controller, const btConvexShape& shape,
                             const btMatrix3x3& basis, const btVector3& centerOffset, const btVector3& feet,
                             float reach) {
  mover_ = &controller;
  moverShape_ = &shape;
  moverBasis_ = basis;
  moverOffset_ = centerOffset;
  btVector3 lo, hi;
  shape.getAabb(btTransform(basis), lo, hi);
  moverExtent_ = (hi - lo) * 0.5f;
  blockers_.clear();
  const btVector3 center = feet + centerOffset;
  const btVector3 grown = moverExtent_ + btVector3(reach, reach, reach);
  BlockerGather gather(scene_, controller, blockers_);
  scene_.bullet().getBroadphase()->aabbTest(center - grown, center + grown, gather);
}

bool SceneQuery::Sweep(const btVector3& feet, const btVector3& direction, float distance, SweepHit& hit) {
  if (distance <= 1e-6f || blockers_.empty() || !mover_) return false;
  const btTransform from(moverBasis_, feet + moverOffset_);
  btTransform to = from;
  to.setOrigin(from.getOrigin() + direction * distance);
  SweepCallback callback(scene_, *mover_, direction);

  btVector3 sweptMin = from.getOrigin(), sweptMax = from.getOrigin();
  sweptMin.setMin(to.getOrigin());
  sweptMax.setMax(to.getOrigin());
  sweptMin -= moverExtent_;
  sweptMax += moverExtent_;
  for (const Blocker& b : blockers_) {
    if (callback.m_closestHitFraction == 0) break;
    // Exact bounds, not the broadphase's padded ones: a capsule hovering a
    // skin's width over the pitch never tests it while running.
    if (!TestAabbAgainstAabb2(b.min, b.max, sweptMin, sweptMax)) continue;
    if (shortcuts_ && ExactSweep(*moverShape_, from, direction, distance, *b.object, callback)) continue;
    btCollisionWorld::objectQuerySingle(moverShape_, from, to, b.object, b.object->getCollisionShape(),
                                        b.object->getWorldTransform(), callback, 0);
  }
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
