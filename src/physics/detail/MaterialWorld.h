#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace soccer {

class PhysicsScene;

// Bullet's discrete world with our materials: before each solve, every
// contact point gets the friction and bounciness of its two colliders,
// combined as the materials ask (Bullet alone would multiply them, which
// kills the bounce of a ball on a pitch of bounciness 0).
class MaterialWorld : public btDiscreteDynamicsWorld {
 public:
  MaterialWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration, const PhysicsScene& scene)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), scene_(scene) {}

 protected:
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  const PhysicsScene& scene_;
};

}  // namespace soccer
