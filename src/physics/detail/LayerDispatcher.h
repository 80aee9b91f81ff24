#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

namespace soccer {

class PhysicsScene;

// Bullet's dispatcher with our layer collision matrix on top. Asked for
// every overlapping pair on every step, so a matrix change takes effect at
// the next step even for pairs that already overlap.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  LayerDispatcher(btCollisionConfiguration* configuration, const PhysicsScene& scene)
      : btCollisionDispatcher(configuration), scene_(scene) {}

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  const PhysicsScene& scene_;
};

}  // namespace soccer
