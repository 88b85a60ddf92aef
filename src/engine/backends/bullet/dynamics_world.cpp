#include "engine/backends/bullet/dynamics_world.h"

#include "engine/backends/bullet/broadphase.h"

namespace tinwing::physics_detail {

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  ReleasePredictiveManifoldsOf(body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  // A swept body's predictive manifold may name a static object as its other side.
  ReleasePredictiveManifoldsOf(object);
  btBroadphaseProxy* proxy = object->getBroadphaseHandle();
  if (proxy != nullptr && !MayBePaired(*object) && btRigidBody::upcast(object) == nullptr) {
    // No pair names it, so there is nothing to clean from the pair cache: the proxy goes first,
    // and Bullet only takes the object out of its list.
    getBroadphase()->destroyProxy(proxy, m_dispatcher1);
    object->setBroadphaseHandle(nullptr);
  }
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
