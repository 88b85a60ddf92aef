// Operations on one body: pose, velocity, forces and moves.
#include <cmath>

#include "engine/backends/bullet/bullet_math.h"
#include "engine/backends/bullet/simulation.h"
#include "platform/log.h"
#include "platform/object.h"

namespace tinwing::physics_detail {

namespace {
// The warning key holds the kind of value, not the object's name, so after one bad velocity a bad
// velocity on another body adds no second message.
bool Finite(Vec3 v, const RigidBody& rb, const char* what) {
  if (IsFinite(v)) return true;
  LogWarningOnce(std::string("physics.nonfinite.") + what, std::string("non-finite ") + what +
                                                               " given to the RigidBody on '" +
                                                               rb.object().name() + "'; ignored");
  return false;
}

// A pose given by hand: position and rotation each optional; false (logged once) if either is
// not finite, so it cannot poison the world.
bool FinitePose(const RigidBody& rb, const Vec3* p, const Quat* r) {
  // A null pointer means "not given" and passes. One bad half rejects the whole pose, even when
  // the other half is finite.
  if (p && !Finite(*p, rb, "position")) return false;
  if (r && !IsFiniteQuat(*r)) {
    LogWarningOnce("physics.nonfinite.rotation", "non-finite rotation given to the RigidBody on '" +
                                                     rb.object().name() + "'; ignored");
    return false;
  }
  return true;
}

// Undoes body = object * offset. With no rotation, a body at (0, 5, 0) whose offset is (0, 1, 0)
// gives an object at (0, 4, 0).
btTransform ObjectPose(const BodyEntry& b) {
  return b.body->getWorldTransform() * b.offset.inverse();
}
}  // namespace

// The entry from Ready is used without a null check, here and in the other operations, so the body
// must be in the simulation.
Vec3 Simulation::BodyPosition(RigidBody& rb) {
  BodyEntry* b = Ready(rb);
  return FromBt(ObjectPose(*b).getOrigin());
}

Quat Simulation::BodyRotation(RigidBody& rb) {
  BodyEntry* b = Ready(rb);
  return FromBt(ObjectPose(*b).getRotation());
}

void Simulation::SetBodyPose(RigidBody& rb, const Vec3* p, const Quat* r) {
  // Checked before Ready, so a rejected pose leaves the entry and the placement untouched.
  if (!FinitePose(rb, p, r)) return;
  BodyEntry* b = Ready(rb);
  const btTransform current = ObjectPose(*b);
  // The half that was not given keeps its current value, so setting only a position does not turn
  // the object.
  const btTransform pose(r ? ToBt(NormalizeQuat(*r)) : current.getRotation(),
                         p ? ToBt(*p) : current.getOrigin());
  const btTransform wt = pose * b->offset;
  b->body->setWorldTransform(wt);
  // Bullet keeps a separate pose for interpolation, which would otherwise still hold the old
  // place.
  b->body->setInterpolationWorldTransform(wt);
  b->body->activate(true);
  // Refreshes the body's bounds in the broadphase, which would otherwise stay at the old place
  // until the next update.
  if (b->inWorld) world_->updateSingleAabb(b->body.get());
  // A pending move would undo this one.
  if (p) b->hasMovePosition = false;
  if (r) b->hasMoveRotation = false;
  Transform& t = rb.transform();
  t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  // Read after the write above, so that the stored sum already includes this change.
  b->changeSum = ChangeSum(t);
  b->teleportStep = step_;
  // Triggers have Bullet objects of their own, which setting the body's transform does not carry
  // along.
  for (ColliderEntry* e : b->triggers) PlaceTrigger(*e);
}

Vec3 Simulation::BodyVelocity(RigidBody& rb) {
  return FromBt(Ready(rb)->body->getLinearVelocity());
}

void Simulation::SetBodyVelocity(RigidBody& rb, Vec3 v) {
  if (!Finite(v, rb, "velocity")) return;
  BodyEntry* b = Ready(rb);
  if (b->settings.isKinematic) return;
  // A zero in the factor drops that axis: with (1, 0, 1), a velocity of (3, 4, 5) becomes (3, 0,
  // 5).
  b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
  b->body->activate(true);
}

Vec3 Simulation::BodyAngularVelocity(RigidBody& rb) {
  return FromBt(Ready(rb)->body->getAngularVelocity()) * kRadToDeg;
}

void Simulation::SetBodyAngularVelocity(RigidBody& rb, Vec3 degreesPerSecond) {
  if (!Finite(degreesPerSecond, rb, "angular velocity")) return;
  BodyEntry* b = Ready(rb);
  if (b->settings.isKinematic) return;
  b->body->setAngularVelocity(ToBt(degreesPerSecond * kDegToRad) * b->body->getAngularFactor());
  b->body->activate(true);
}

void Simulation::AddBodyForce(RigidBody& rb, Vec3 force, ForceMode mode) {
  if (!Finite(force, rb, "force")) return;
  BodyEntry* b = Ready(rb);
  if (b->settings.isKinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 f = ToBt(force);
  // An inverse mass of 0 would divide by zero, so 1 stands in.
  const float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 1.0f;
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Scaled by mass so that Bullet's division by it cancels out: 3 m/s^2 on 2 kg is applied as
      // a force of 6.
      body.applyCentralForce(f * mass);
      break;
    case ForceMode::Impulse:
      // Changes the velocity at once, unlike the forces above, which act during the step: an
      // impulse of 10 on 2 kg adds 5 m/s. setLinearVelocity does not apply the linear factor, so
      // it is multiplied in here.
      body.setLinearVelocity(body.getLinearVelocity() +
                             f * body.getInvMass() * body.getLinearFactor());
      break;
    case ForceMode::VelocityChange:
      body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
      break;
  }
  body.activate(true);
}

// Force and Impulse pass the vector on as it is; VelocityChange and Acceleration take degrees and
// convert to radians.
void Simulation::AddBodyTorque(RigidBody& rb, Vec3 torque, ForceMode mode) {
  if (!Finite(torque, rb, "torque")) return;
  BodyEntry* b = Ready(rb);
  if (b->settings.isKinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(t);
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + t * kDegToRad * body.getAngularFactor());
      break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration (degrees/s^2) whatever the body's inertia.
      const btMatrix3x3& invI = body.getInvInertiaTensorWorld();
      // A tensor with a zero inverse inertia about some axis cannot be inverted, so then no torque
      // is added. Otherwise, with 0.5 about each axis, 90 degrees/s^2 (1.57 rad/s^2) becomes a
      // torque of 3.14.
      if (std::fabs(invI.determinant()) > 1e-12f)
        body.applyTorque(invI.inverse() * (t * kDegToRad));
      break;
    }
  }
  body.activate(true);
}

// Only records the target; neither the body nor the placement moves here. Position and rotation
// have separate flags, so two calls can each give one half, and a later call replaces the same
// half of an earlier one.
void Simulation::MoveBody(RigidBody& rb, const Vec3* p, const Quat* r) {
  if (!FinitePose(rb, p, r)) return;
  BodyEntry* b = Ready(rb);
  if (p) b->movePosition = *p, b->hasMovePosition = true;
  if (r) b->moveRotation = NormalizeQuat(*r), b->hasMoveRotation = true;
}

// A body that Bullet has marked as ready to sleep, but not yet put to sleep, still counts as
// awake.
bool Simulation::BodySleeping(RigidBody& rb) { return !Ready(rb)->body->isActive(); }

void Simulation::WakeBody(RigidBody& rb) { Ready(rb)->body->activate(true); }

}  // namespace tinwing::physics_detail
