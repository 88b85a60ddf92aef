// The prototype module's copy of ConstrainMotion: the same fields and rule, for scenes written
// against this module.
#pragma once

#include "game/flight/constrain_motion.h"

namespace tinwing::game::prototype {

class ConstrainMotion : public Component {
 public:
  static constexpr const char* kTypeName = "ConstrainMotion";

  bool xMotion = true;  // true: no motion along the own x axis
  bool yMotion = true;
  bool zMotion = true;

  void OnPhysicsStep() override {
    if (RigidBody* body = ConstrainedBody(*this, body_))
      game::ConstrainMotion::Constrain(*body, xMotion, yMotion, zMotion);
  }

  static void Describe(TypeBuilder<ConstrainMotion>& b) {
    b.Field<&ConstrainMotion::xMotion>("xMotion")
        .Field<&ConstrainMotion::yMotion>("yMotion")
        .Field<&ConstrainMotion::zMotion>("zMotion");
  }

 private:
  Ref<RigidBody> body_;
};

}  // namespace tinwing::game::prototype
