// Bullet's dynamics world with one repair: removing an object also releases the predictive
// contact manifolds that name it.
//
// A body with continuous collision gets predictive manifolds from a swept test in every step
// where it moves fast. Bullet keeps them outside the pair cache, so removing the body (which
// cleans the pair cache) leaves them in the dispatcher until the next step releases them. Anything
// that walks the dispatcher's manifolds in between would read the removed body.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace tinwing::physics_detail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void removeRigidBody(btRigidBody* body) override;
  void removeCollisionObject(btCollisionObject* object) override;

 private:
  void ReleasePredictiveManifoldsOf(const btCollisionObject* object);
};

}  // namespace tinwing::physics_detail
