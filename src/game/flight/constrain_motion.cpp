/*
 * Finds and caches the rigid body, then takes the flagged components out of its velocity each
 * physics step.
 */
#include "game/flight/constrain_motion.h"

#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

RigidBody* ConstrainedBody(Component& constraint, Ref<RigidBody>& cache) {
  if (RigidBody* alive = cache.get()) return alive;
  cache = constraint.object().Get<RigidBody>();
  // A missing body is looked up again at the next call, so one added later is picked up.
  if (!cache)
    LogWarningOnce("ConstrainMotion.body." + constraint.object().name(),
                   "ConstrainMotion on \"" + constraint.object().name() +
                       "\" has no RigidBody to hold to its axes");
  return cache.get();
}

void ConstrainMotion::Constrain(RigidBody& body, bool x, bool y, bool z) {
  // The inverse rotation brings the velocity into the body's own frame. With only y set, (3, -2,
  // 10) receives the change (0, 2, 0) and becomes (3, 0, 10).
  const Vec3 v = Inverse(body.rotation()) * body.velocity();
  const Vec3 cancel(x ? v.x : 0, y ? v.y : 0, z ? v.z : 0);
  body.AddRelativeForce(-cancel, ForceMode::VelocityChange);
}

void ConstrainMotion::OnPhysicsStep() {
  if (RigidBody* body = ConstrainedBody(*this, body_)) Constrain(*body, xMotion, yMotion, zMotion);
}

}  // namespace tinwing::game
