// The prototype module's copy of MissileTrajectory: the same field and rules, for scenes written
// against this module.
#pragma once

#include "game/flight/missile_trajectory.h"

namespace tinwing::game::prototype {

class MissileTrajectory : public Component {
 public:
  static constexpr const char* kTypeName = "MissileTrajectory";

  Ref<SceneObject> explosion;  // the explosion template

  void OnPhysicsStep() override { game::MissileTrajectory::Push(*this); }
  void OnCollision(const Collision& collision) override {
    game::MissileTrajectory::Hit(*this, collision, explosion);
  }
  std::string CheckFields() const override {
    return game::MissileTrajectory::Check(*this, explosion);
  }

  static void Describe(TypeBuilder<MissileTrajectory>& b) {
    b.Field<&MissileTrajectory::explosion>("explosion");
  }
};

}  // namespace tinwing::game::prototype
