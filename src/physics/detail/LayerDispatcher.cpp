#include "physics/detail/LayerDispatcher.h"

#include "physics/detail/PhysicsScene.h"

namespace soccer {

bool LayerDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!btCollisionDispatcher::needsCollision(a, b)) return false;
  // A body's own trigger, a footballer's own hit box: never a contact.
  const void* mover = PhysicsScene::MoverOf(a);
  if (mover && mover == PhysicsScene::MoverOf(b)) return false;
  return scene_.LayersCollide(PhysicsScene::LayerOf(a), PhysicsScene::LayerOf(b));
}

}  // namespace soccer
