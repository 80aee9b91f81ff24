#include "physics/detail/LayerDispatcher.h"

#include "physics/detail/PhysicsScene.h"

namespace soccer {

namespace {

// Bullet skips pairs where both sides sleep. Statics and controllers sleep
// on purpose (their bounds are kept by hand), so a controller counts as
// awake: it must still meet the trigger volumes it walks into.
bool Awake(const btCollisionObject* o) {
  return o->isActive() || (o->isKinematicObject() && PhysicsScene::StandaloneOf(o) != nullptr);
}

}  // namespace

bool LayerDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!Awake(a) && !Awake(b)) return false;
  if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
  // A body's own trigger, a footballer's own hit box: never a contact.
  const void* mover = PhysicsScene::MoverOf(a);
  if (mover && mover == PhysicsScene::MoverOf(b)) return false;
  return scene_.LayersCollide(PhysicsScene::LayerOf(a), PhysicsScene::LayerOf(b));
}

}  // namespace soccer
