#include "physics/detail/PhysicsScene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "physics/detail/BodyProxy.h"
#include "physics/detail/BulletMath.h"
#include "physics/detail/ColliderProxy.h"
#include "physics/detail/LayerDispatcher.h"
#include "physics/detail/MaterialWorld.h"
#include "physics/detail/ShapeFactory.h"

namespace soccer {

namespace {

constexpr int kDynamicMask = PhysicsScene::kDynamicGroup | PhysicsScene::kStaticGroup |
                             PhysicsScene::kKinematicGroup | PhysicsScene::kTriggerGroup |
                             PhysicsScene::kControllerGroup;
constexpr int kStaticMask = PhysicsScene::kDynamicGroup;
constexpr int kKinematicMask = PhysicsScene::kDynamicGroup | PhysicsScene::kTriggerGroup;
constexpr int kTriggerMask =
    PhysicsScene::kDynamicGroup | PhysicsScene::kKinematicGroup | PhysicsScene::kControllerGroup;
constexpr int kControllerMask = PhysicsScene::kDynamicGroup | PhysicsScene::kTriggerGroup;

bool IsController(const Collider& c) { return c.Shape() == ColliderShape::Controller; }
// A triangle mesh cannot move dynamically in Bullet; it only follows.
bool CanBePart(const Collider& c) { return !c.IsTrigger() && !IsController(c) && c.Shape() != ColliderShape::Mesh; }

bool ScaleChanged(const Vector3& a, const Vector3& b) { return !Vector3::Approximately(a, b, 1e-6f); }

}  // namespace

PhysicsScene::PhysicsScene(World& world) : world_(world), query_(*this) {
  collide_.fill(0xFFFFFFFFu);
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<LayerDispatcher>(configuration_.get(), *this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  // A moved controller or static collider finds its new pairs at the next
  // step, not at once on every move.
  broadphase_->m_deferedcollide = true;
  // Moving leaves are grown ahead of their motion, so a running footballer
  // is re-filed in the tree every few steps rather than every step.
  broadphase_->setVelocityPrediction(0.5f);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<MaterialWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                              configuration_.get(), *this);
  // Static objects sleep and are refreshed by hand when they move, so a
  // step does not touch the bounds of a whole stadium.
  dynamics_->setForceUpdateAllAabbs(false);
  dynamics_->setGravity(btVector3(0, 0, 0));  // applied per body, so useGravity is honoured
}

PhysicsScene::~PhysicsScene() {
  // Components normally leave before the World's services die; anything
  // still here is detached so that no Bullet object outlives the world.
  for (Collider* c : std::vector<Collider*>(colliders_)) {
    Remove(*c);
  }
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) {
    Remove(*b);
  }
}

btDiscreteDynamicsWorld& PhysicsScene::bullet() { return *dynamics_; }

// --- layers ---

int PhysicsScene::LayerOf(const GameObject& object) {
  return object.layer >= 0 && object.layer < kPhysicsLayerCount ? object.layer : 0;
}

int PhysicsScene::LayerOf(const btCollisionObject* object) {
  if (const Collider* c = StandaloneOf(object)) return c->proxy_ ? c->proxy_->layer : 0;
  if (const Rigidbody* b = BodyOf(object)) return b->proxy_ ? b->proxy_->layer : 0;
  return 0;
}

void PhysicsScene::SetLayersCollide(int a, int b, bool collide) {
  if (collide) {
    collide_[a] |= 1u << b;
    collide_[b] |= 1u << a;
  } else {
    collide_[a] &= ~(1u << b);
    collide_[b] &= ~(1u << a);
  }
}

// --- mapping ---

Rigidbody* PhysicsScene::BodyOf(const btCollisionObject* object) {
  return object && object->getUserIndex() == kOwnerBody ? static_cast<Rigidbody*>(object->getUserPointer())
                                                        : nullptr;
}

Collider* PhysicsScene::StandaloneOf(const btCollisionObject* object) {
  return object && object->getUserIndex() == kOwnerCollider ? static_cast<Collider*>(object->getUserPointer())
                                                            : nullptr;
}

Collider* PhysicsScene::ColliderOf(const btCollisionObject* object, int part) const {
  if (Collider* c = StandaloneOf(object)) return c;
  const Rigidbody* body = BodyOf(object);
  if (!body || !body->proxy_ || body->proxy_->parts.empty()) return nullptr;
  const auto& parts = body->proxy_->parts;
  return part >= 0 && part < static_cast<int>(parts.size()) ? parts[part] : parts[0];
}

const void* PhysicsScene::MoverOf(const btCollisionObject* object) {
  if (const Collider* c = StandaloneOf(object)) return c->proxy_ ? c->proxy_->mover : nullptr;
  return BodyOf(object);
}

bool PhysicsScene::Admits(const Collider& collider, uint32_t mask, QueryTriggers triggers) {
  if (!collider.proxy_ || (triggers == QueryTriggers::Ignore && collider.IsTrigger())) return false;
  return ((mask >> collider.proxy_->layer) & 1u) != 0;
}

bool PhysicsScene::Admits(const btCollisionObject* object, uint32_t mask, QueryTriggers triggers) const {
  if (const Collider* c = StandaloneOf(object)) return Admits(*c, mask, triggers);
  if (const Rigidbody* body = BodyOf(object)) return body->proxy_ && (body->proxy_->partLayers & mask) != 0;
  return false;
}

bool PhysicsScene::Blocks(const btCollisionObject* object, const CharacterController& controller) const {
  if (!object || !controller.proxy_ || object == controller.proxy_->object.get()) return false;
  if (!object->hasContactResponse()) return false;  // triggers
  if (!object->isStaticOrKinematicObject()) return false;  // dynamic bodies are pushed, not walls
  const int layer = LayerOf(object);
  const int own = controller.proxy_->layer;
  return controller.collisionMask.Contains(layer) && LayersCollide(own, layer);
}

Vector3 PhysicsScene::VelocityOf(const Collider& collider) const {
  if (!collider.proxy_) return {};
  if (IsController(collider)) return static_cast<const CharacterController&>(collider).RealVelocity();
  if (const Rigidbody* body = collider.proxy_->body; body && body->proxy_) {
    if (body->IsKinematic()) return FromBt(body->proxy_->body->getLinearVelocity());
    return FromBt(body->proxy_->stepStartVelocity);
  }
  return {};
}

uint64_t PhysicsScene::PoseStamp(const Transform& transform, const Transform* stopAt) {
  // FNV-style mix of each level's version and identity: a move anywhere in
  // the chain, or a new parent, gives a new stamp.
  uint64_t h = 1469598103934665603ull;
  for (const Transform* t = &transform; t && t != stopAt; t = t->Parent()) {
    h = (h ^ t->Version()) * 1099511628211ull;
    h = (h ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
  }
  return h;
}

// --- registry ---

void PhysicsScene::Add(Collider& collider) {
  collider.proxy_ = std::make_unique<ColliderProxy>();
  collider.scene_ = this;
  colliders_.push_back(&collider);
  structureDirty_ = true;
}

void PhysicsScene::Remove(Collider& collider) {
  if (!collider.proxy_) return;
  ColliderProxy& p = *collider.proxy_;
  if (p.body) {
    // Its shape is a child of the body's: take the body out before the shape dies.
    RemoveBodyFromWorld(*p.body);
    p.body->proxy_->partsDirty = true;
    if (p.body->proxy_->compound) p.body->proxy_->compound.reset();
    p.body->proxy_->body->setCollisionShape(&p.body->proxy_->empty);
    p.body = nullptr;
  }
  DestroyStandalone(collider);
  contacts_.Forget(collider);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider), colliders_.end());
  followers_.erase(std::remove(followers_.begin(), followers_.end(), &collider), followers_.end());
  collider.proxy_.reset();
  collider.scene_ = nullptr;
  structureDirty_ = true;
}

void PhysicsScene::Add(Rigidbody& rb) {
  rb.proxy_ = std::make_unique<BodyProxy>();
  rb.scene_ = this;
  BodyProxy& p = *rb.proxy_;
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, &p.empty, btVector3(1, 1, 1));
  p.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *p.body;
  body.setUserPointer(&rb);
  body.setUserIndex(kOwnerBody);
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setDamping(0, 0);  // our drag replaces Bullet's damping
  body.forceActivationState(DISABLE_DEACTIVATION);
  const Transform& t = rb.transform();
  const btTransform pose = ToBt(t.Position(), t.Rotation());
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.setLinearVelocity(rb.kinematic_ ? btVector3(0, 0, 0) : ToBt(rb.velocity_));
  body.setAngularVelocity(rb.kinematic_ ? btVector3(0, 0, 0) : ToBt(rb.angularVelocity_));
  p.poseStamp = PoseStamp(t);
  bodies_.push_back(&rb);
  structureDirty_ = true;
}

void PhysicsScene::Remove(Rigidbody& rb) {
  if (!rb.proxy_) return;
  BodyProxy& p = *rb.proxy_;
  if (!rb.kinematic_) {
    rb.velocity_ = FromBt(p.body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(p.body->getAngularVelocity());
  }
  RemoveBodyFromWorld(rb);
  for (Collider* c : colliders_) {
    ColliderProxy& cp = *c->proxy_;
    if (cp.body == &rb) {
      cp.body = nullptr;
      cp.shapeDirty = true;
    }
    if (cp.attached == &rb) cp.attached = nullptr;
    if (cp.mover == &rb) cp.mover = nullptr;
  }
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
  rb.proxy_.reset();
  rb.scene_ = nullptr;
  structureDirty_ = true;
}

void PhysicsScene::ShapeChanged(Collider& collider) {
  if (!collider.proxy_) return;
  collider.proxy_->shapeDirty = true;
  structureDirty_ = true;
}

Rigidbody* PhysicsScene::FindBodyFor(const Collider& collider) const {
  if (IsController(collider)) return nullptr;
  for (const Transform* t = &collider.transform(); t; t = t->Parent()) {
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->proxy_) return rb;
  }
  return nullptr;
}

bool PhysicsScene::HasMovingAncestor(const Collider& collider) const {
  for (const Transform* t = &collider.transform(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    if (const Rigidbody* rb = o.GetComponent<Rigidbody>(); rb && rb->proxy_) return true;
    if (const CharacterController* cc = o.GetComponent<CharacterController>(); cc && cc->proxy_ && cc != &collider)
      return true;
  }
  return false;
}

// The structure pass: decide, for every collider, whether it is a part of a
// body or an object of its own, and rebuild whatever changed. Runs before a
// step or a query after colliders or bodies came, went or changed shape.
void PhysicsScene::RebuildStructure() {
  structureDirty_ = false;

  // 1. Which colliders change owner or shape; the bodies concerned leave the world.
  std::vector<Collider*> changed;
  for (Collider* c : colliders_) {
    ColliderProxy& p = *c->proxy_;
    Rigidbody* attached = FindBodyFor(*c);
    Rigidbody* owner = attached && CanBePart(*c) ? attached : nullptr;
    p.attached = attached;
    const bool standaloneNow = p.object != nullptr;
    if (p.shapeDirty || owner != p.body || (!owner && !standaloneNow)) {
      if (p.body) {
        RemoveBodyFromWorld(*p.body);
        p.body->proxy_->partsDirty = true;
      }
      if (owner) {
        RemoveBodyFromWorld(*owner);
        owner->proxy_->partsDirty = true;
      }
      changed.push_back(c);
    }
    p.body = owner;  // provisional: applied below
  }
  for (Rigidbody* rb : bodies_) {
    if (rb->proxy_->partsDirty) {
      RemoveBodyFromWorld(*rb);
      rb->proxy_->body->setCollisionShape(&rb->proxy_->empty);
      rb->proxy_->compound.reset();
    }
  }

  // 2. Rebuild the changed colliders' shapes; the standalone ones get their object.
  for (Collider* c : changed) {
    ColliderProxy& p = *c->proxy_;
    DestroyStandalone(*c);
    BuildColliderShape(*c, c->transform().LossyScale(), p);
    p.poseStamp = ColliderProxy::kUnsynced;
    if (!p.body) CreateStandalone(*c);
  }

  // 3. Bodies whose parts changed get their shape and mass back, and return.
  for (Rigidbody* rb : bodies_) {
    if (rb->proxy_->partsDirty) AssembleBody(*rb);
    if (!rb->proxy_->inWorld) AddBodyToWorld(*rb);
  }

  // 4. Who follows whom.
  followers_.clear();
  for (Collider* c : colliders_) {
    ColliderProxy& p = *c->proxy_;
    p.layer = LayerOf(c->gameObject());
    p.follower = !p.body && !IsController(*c) && HasMovingAncestor(*c);
    if (p.follower) followers_.push_back(c);
    if (IsController(*c)) {
      p.mover = c;
    } else if (p.attached) {
      p.mover = p.attached;
    } else {
      p.mover = nullptr;
      for (const Transform* t = &c->transform(); t && !p.mover; t = t->Parent())
        if (const auto* cc = t->gameObject().GetComponent<CharacterController>(); cc && cc->proxy_) p.mover = cc;
    }
  }
  RebuildLayerLists();
}

void PhysicsScene::RebuildLayerLists() {
  layersDirty_ = false;
  for (auto& list : layerObjects_) list.clear();
  for (Collider* c : colliders_) {
    const ColliderProxy& p = *c->proxy_;
    if (p.object) layerObjects_[p.layer].push_back(p.object.get());
  }
  for (Rigidbody* rb : bodies_) {
    BodyProxy& p = *rb->proxy_;
    p.layer = LayerOf(rb->gameObject());
    p.partLayers = 0;
    for (const Collider* part : p.parts) p.partLayers |= 1u << part->proxy_->layer;
    if (!p.inWorld) continue;
    for (int layer = 0; layer < kPhysicsLayerCount; ++layer)
      if ((p.partLayers >> layer) & 1u) layerObjects_[layer].push_back(p.body.get());
  }
}

void PhysicsScene::CreateStandalone(Collider& collider) {
  ColliderProxy& p = *collider.proxy_;
  const btTransform pose = ColliderWorldTransform(collider);
  if (IsController(collider)) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, p.shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setUserPointer(&collider);
    body->setUserIndex(kOwnerCollider);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    dynamics_->addRigidBody(body.get(), kControllerGroup, kControllerMask);
    // Asleep, Bullet neither refreshes its bounds nor derives its velocity
    // every step: ControllerMoved does both, once per move. A ball touching
    // it is still awake, so the contact is still solved.
    body->forceActivationState(ISLAND_SLEEPING);
    p.object = std::move(body);
  } else {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(p.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (collider.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setUserPointer(&collider);
    object->setUserIndex(kOwnerCollider);
    object->setWorldTransform(pose);
    dynamics_->addCollisionObject(object.get(), collider.IsTrigger() ? kTriggerGroup : kStaticGroup,
                                  collider.IsTrigger() ? kTriggerMask : kStaticMask);
    // Asleep, its bounds are left alone by every step; SyncCollider
    // refreshes them when it moves.
    object->forceActivationState(ISLAND_SLEEPING);
    p.object = std::move(object);
  }
  p.poseStamp = PoseStamp(collider.transform());
}

void PhysicsScene::DestroyStandalone(Collider& collider) {
  ColliderProxy& p = *collider.proxy_;
  if (!p.object) return;
  if (auto* body = btRigidBody::upcast(p.object.get()))
    dynamics_->removeRigidBody(body);
  else
    dynamics_->removeCollisionObject(p.object.get());
  p.object.reset();
}

void PhysicsScene::RemoveBodyFromWorld(Rigidbody& rb) {
  BodyProxy& p = *rb.proxy_;
  if (!p.inWorld) return;
  dynamics_->removeRigidBody(p.body.get());
  p.inWorld = false;
}

void PhysicsScene::AssembleBody(Rigidbody& rb) {
  BodyProxy& p = *rb.proxy_;
  p.partsDirty = false;
  p.parts.clear();
  for (Collider* c : colliders_)
    if (c->proxy_->body == &rb) p.parts.push_back(c);
  std::sort(p.parts.begin(), p.parts.end(),
            [](const Collider* a, const Collider* b) { return a->CreationIndex() < b->CreationIndex(); });

  btCollisionShape* shape = &p.empty;
  p.compound.reset();
  if (p.parts.size() == 1 && &p.parts[0]->gameObject() == &rb.gameObject() &&
      p.parts[0]->proxy_->offset.getOrigin().isZero()) {
    shape = p.parts[0]->proxy_->shape.get();  // the common case: one shape, no compound
  } else if (!p.parts.empty()) {
    p.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(p.parts.size()));
    const btTransform bodyPose = ToBt(rb.transform().Position(), rb.transform().Rotation());
    const btTransform toBody = bodyPose.inverse();
    for (Collider* part : p.parts) {
      p.compound->addChildShape(toBody * ColliderWorldTransform(*part), part->proxy_->shape.get());
      part->proxy_->poseStamp = PoseStamp(part->transform(), &rb.transform());
    }
    shape = p.compound.get();
  }
  p.body->setCollisionShape(shape);

  // Continuous collision for anything fast enough to skip through its own
  // thickness in one step (a shot at a thin net).
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 extent = hi - lo;
  const float thickness = std::max(0.0f, std::min({extent.x(), extent.y(), extent.z()}) * 0.5f);
  p.body->setCcdMotionThreshold(shape == &p.empty ? 0.0f : thickness);
  p.body->setCcdSweptSphereRadius(thickness * 0.9f);
  RefreshBody(rb);
}

void PhysicsScene::AddBodyToWorld(Rigidbody& rb) {
  BodyProxy& p = *rb.proxy_;
  if (p.inWorld) return;
  if (rb.kinematic_)
    dynamics_->addRigidBody(p.body.get(), kKinematicGroup, kKinematicMask);
  else
    dynamics_->addRigidBody(p.body.get(), kDynamicGroup, kDynamicMask);
  p.inWorld = true;
  p.kinematicInWorld = rb.kinematic_;
}

void PhysicsScene::RefreshBody(Rigidbody& rb) {
  BodyProxy& p = *rb.proxy_;
  // Only a kinematic switch changes the broadphase group, and Bullet takes
  // a new group only on adding; a mass change is made in place.
  const bool regroup = p.inWorld && p.kinematicInWorld != rb.kinematic_;
  if (regroup) RemoveBodyFromWorld(rb);
  btRigidBody& body = *p.body;
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rb.kinematic_) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body.getCollisionShape();
    if (shape == &p.empty) {
      inertia.setValue(1, 1, 1);
      inertia *= 0.1f * rb.mass_;  // a solid ball of radius 0.5: something finite
    } else {
      shape->calculateLocalInertia(rb.mass_, inertia);
    }
    body.setMassProps(rb.mass_, inertia);
  }
  body.updateInertiaTensor();
  body.setInterpolationWorldTransform(body.getWorldTransform());
  if (regroup) AddBodyToWorld(rb);
}

void PhysicsScene::BodyMoved(Rigidbody& rb) {
  BodyProxy& p = *rb.proxy_;
  const btTransform& pose = p.body->getWorldTransform();
  rb.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  p.poseStamp = PoseStamp(rb.transform());
  if (p.inWorld) dynamics_->updateSingleAabb(p.body.get());
}

void PhysicsScene::ControllerMoved(CharacterController& controller, bool teleport) {
  // Not registered until the next structure pass, which reads the pose itself.
  if (!controller.proxy_) return;
  ColliderProxy& p = *controller.proxy_;
  p.poseStamp = PoseStamp(controller.transform());
  if (!p.object) return;
  auto* body = btRigidBody::upcast(p.object.get());
  if (!body) return;
  body->setWorldTransform(ColliderWorldTransform(controller));
  // The solver pushes what the capsule meets with this velocity, so a
  // running footballer carries the ball along.
  body->setLinearVelocity(teleport ? btVector3(0, 0, 0) : ToBt(controller.RealVelocity()));
  dynamics_->updateSingleAabb(body);
}

void PhysicsScene::ControllerStopped(CharacterController& controller) {
  // Not registered until the next structure pass, which reads the pose itself.
  if (!controller.proxy_) return;
  ColliderProxy& p = *controller.proxy_;
  p.poseStamp = PoseStamp(controller.transform());
  if (!p.object) return;
  if (auto* body = btRigidBody::upcast(p.object.get())) body->setLinearVelocity(btVector3(0, 0, 0));
}

void PhysicsScene::ControllerTurned(CharacterController& controller) {
  // Not registered until the next structure pass, which reads the pose itself.
  if (!controller.proxy_) return;
  ColliderProxy& p = *controller.proxy_;
  p.poseStamp = PoseStamp(controller.transform());
  if (!p.object) return;
  if (controller.Center().x != 0.0f || controller.Center().z != 0.0f) return ControllerMoved(controller, false);
  // An upright capsule turning about its own axis keeps its bounds.
  p.object->getWorldTransform().setRotation(ToBt(controller.transform().Rotation()));
}

btTransform PhysicsScene::ColliderWorldTransform(const Collider& collider) const {
  const Transform& t = collider.transform();
  return ToBt(t.Position(), t.Rotation()) * collider.proxy_->offset;
}

// --- the step ---

void PhysicsScene::SyncCollider(Collider& c) {
  ColliderProxy& p = *c.proxy_;
  if (const int layer = LayerOf(c.gameObject()); layer != p.layer) {
    p.layer = layer;
    layersDirty_ = true;
  }
  if (p.body) {
    // A part below its body's object: its place within the body may change.
    const Transform& bodyTransform = p.body->transform();
    if (&c.transform() == &bodyTransform) return;
    const uint64_t stamp = PoseStamp(c.transform(), &bodyTransform);
    if (stamp == p.poseStamp) return;
    p.poseStamp = stamp;
    if (ScaleChanged(c.transform().LossyScale(), p.builtScale)) return ShapeChanged(c);
    BodyProxy& bp = *p.body->proxy_;
    if (!bp.compound) return;
    const auto it = std::find(bp.parts.begin(), bp.parts.end(), &c);
    if (it == bp.parts.end()) return;
    const btTransform toBody = ToBt(bodyTransform.Position(), bodyTransform.Rotation()).inverse();
    bp.compound->updateChildTransform(static_cast<int>(it - bp.parts.begin()), toBody * ColliderWorldTransform(c));
    return;
  }
  if (!p.object) return;
  const uint64_t stamp = PoseStamp(c.transform());
  if (stamp == p.poseStamp) return;
  p.poseStamp = stamp;
  if (IsController(c)) static_cast<CharacterController&>(c).needsRecovery_ = true;  // may be inside something now
  if (ScaleChanged(c.transform().LossyScale(), p.builtScale)) return ShapeChanged(c);
  const btTransform pose = ColliderWorldTransform(c);
  p.object->setWorldTransform(pose);
  p.object->setInterpolationWorldTransform(pose);
  dynamics_->updateSingleAabb(p.object.get());
}

void PhysicsScene::SyncBody(Rigidbody& rb) {
  BodyProxy& p = *rb.proxy_;
  if (LayerOf(rb.gameObject()) != p.layer) layersDirty_ = true;
  const Transform& t = rb.transform();
  const uint64_t stamp = PoseStamp(t);
  if (stamp == p.poseStamp) return;
  p.poseStamp = stamp;
  for (Collider* part : p.parts) {
    if (ScaleChanged(part->transform().LossyScale(), part->proxy_->builtScale)) ShapeChanged(*part);
  }
  // Moved by game code: a teleport, velocity kept.
  const btTransform pose = ToBt(t.Position(), t.Rotation());
  p.body->setWorldTransform(pose);
  p.body->setInterpolationWorldTransform(pose);
  if (p.inWorld) dynamics_->updateSingleAabb(p.body.get());
}

void PhysicsScene::SyncTransforms() {
  EnsureStructure();
  for (Rigidbody* rb : bodies_) SyncBody(*rb);
  for (Collider* c : colliders_) SyncCollider(*c);
  EnsureStructure();  // a scale change found above
  if (layersDirty_) RebuildLayerLists();
}

void PhysicsScene::Step(float dt) {
  if (!(dt > 0.0f)) return;
  SyncTransforms();

  const btVector3 gravity = ToBt(gravity_);
  for (Rigidbody* rb : bodies_) {
    BodyProxy& p = *rb->proxy_;
    if (!p.inWorld || rb->kinematic_) continue;
    btRigidBody& body = *p.body;
    body.setLinearVelocity(body.getLinearVelocity() / (1.0f + std::max(rb->drag, 0.0f) * dt));
    body.setAngularVelocity(body.getAngularVelocity() / (1.0f + std::max(rb->angularDrag, 0.0f) * dt));
    body.setGravity(rb->useGravity ? gravity : btVector3(0, 0, 0));
    p.stepStartVelocity = body.getLinearVelocity();
  }

  // One Bullet step of exactly dt: the World already keeps the fixed clock.
  dynamics_->stepSimulation(dt, 0, dt);

  for (Rigidbody* rb : bodies_) {
    BodyProxy& p = *rb->proxy_;
    if (!p.inWorld || rb->kinematic_) continue;
    const btTransform& pose = p.body->getWorldTransform();
    rb->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    p.poseStamp = PoseStamp(rb->transform());
  }
  for (Collider* c : followers_) SyncCollider(*c);
  EnsureStructure();

  contacts_.Update(*this);
}

}  // namespace soccer
