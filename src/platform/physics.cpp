#include "platform/physics.h"

#include "platform/object.h"

namespace tinwing {

// Lives with the platform (not the physics backend) so that a renderer can call it without
// linking the backend: it only reads the poses the simulation stores on the body.
bool InterpolatedPose(const SceneObject& object, float alpha, Vec3& position, Quat& rotation) {
  for (const auto& comp : object.components()) {
    if (comp->destroyed() || comp->type().name != RigidBody::kTypeName) continue;
    const auto* rb = static_cast<const RigidBody*>(comp.get());
    if (!rb->hasStepPoses()) return false;
    position = Lerp(rb->previousStepPosition(), rb->lastStepPosition(), alpha);
    rotation = Nlerp(rb->previousStepRotation(), rb->lastStepRotation(), alpha);
    return true;
  }
  return false;
}

}  // namespace tinwing
