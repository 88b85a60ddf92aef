#include "engine/backends/bullet/dynamics_world.h"

namespace tinwing::physics_detail {

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  ReleasePredictiveManifoldsOf(body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  // A swept body's predictive manifold may name a static object as its other side.
  ReleasePredictiveManifoldsOf(object);
  btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void DynamicsWorld::ReleasePredictiveManifoldsOf(const btCollisionObject* object) {
  for (int i = m_predictiveManifolds.size(); i-- > 0;) {
    btPersistentManifold* m = m_predictiveManifolds[i];
    if (m->getBody0() != object && m->getBody1() != object) continue;
    m_dispatcher1->releaseManifold(m);
    m_predictiveManifolds.removeAtIndex(i);
  }
}

}  // namespace tinwing::physics_detail
