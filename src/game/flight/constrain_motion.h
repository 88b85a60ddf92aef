// Cancels a rigid body's velocity along chosen axes of its own frame, once per physics step, as
// an immediate change of velocity (whatever the mass). Forces later in the same step still act.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace tinwing::game {

class ConstrainMotion : public Component {
 public:
  static constexpr const char* kTypeName = "ConstrainMotion";

  bool xMotion = true;  // true: no motion along the own x axis
  bool yMotion = true;
  bool zMotion = true;

  // The rule, shared with the prototype module's copy: removes `body`'s velocity along the own
  // axes whose flag is set.
  static void Constrain(RigidBody& body, bool x, bool y, bool z);

  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<ConstrainMotion>& b) {
    b.Field<&ConstrainMotion::xMotion>("xMotion")
        .Field<&ConstrainMotion::yMotion>("yMotion")
        .Field<&ConstrainMotion::zMotion>("zMotion");
  }

 private:
  Ref<RigidBody> body_;
};

// The body a constraint works on, looked up once per component; a missing one is reported once.
RigidBody* ConstrainedBody(Component& constraint, Ref<RigidBody>& cache);

}  // namespace tinwing::game
