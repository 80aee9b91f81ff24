/*
 * Writes friction and restitution, combined from the two colliders' materials, into the contact
 * points just before Bullet solves them. Each manifold is traced back to its pair of colliders
 * through the scene, and its points all get the same two values.
 */
#include "physics/detail/MaterialWorld.h"

#include "physics/Collider.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

void MaterialWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  btDispatcher* dispatcher = getDispatcher();
  const int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    const int points = manifold->getNumContacts();
    if (points == 0) continue;
    // All points of one manifold come from the same pair of parts.
    const btManifoldPoint& first = manifold->getContactPoint(0);
    const Collider* a = scene_.ColliderOf(manifold->getBody0(), first.m_index0);
    const Collider* b = scene_.ColliderOf(manifold->getBody1(), first.m_index1);
    // Without a collider on both sides there is no material pair, so the points keep the values
    // Bullet gave them.
    if (!a || !b) continue;
    const PhysicsMaterial& ma = a->material;
    const PhysicsMaterial& mb = b->material;
    const float friction = PhysicsMaterial::Combine(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    const float bounce =
        PhysicsMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    for (int p = 0; p < points; ++p) {
      btManifoldPoint& point = manifold->getContactPoint(p);
      point.m_combinedFriction = friction;
      point.m_combinedRestitution = bounce;
    }
  }
  // Must come last: the base solver reads the combined values from the points.
  btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

}  // namespace soccer
