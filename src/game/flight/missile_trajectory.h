// A missile in flight: pushed along its own forward axis with a force of 200 in every physics
// step; on its first collision it creates a copy of the `explosion` template 5 units out from the
// surface it hit (removed 2 seconds later), destroys what it hit when that is tagged "enemy"
// (lower case: traffic, tagged "Enemy", stays), and removes itself.
//
// The missile must carry a rigid body and the explosion template must be set: a scene without
// them does not load.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace tinwing::game {

class MissileTrajectory : public Component {
 public:
  static constexpr const char* kTypeName = "MissileTrajectory";
  // The tag of what a missile destroys.
  static constexpr const char* kTargetTag = "enemy";

  Ref<SceneObject> explosion;  // the explosion template

  void OnPhysicsStep() override { Push(*this); }
  void OnCollision(const Collision& collision) override { Hit(*this, collision, explosion); }
  std::string CheckFields() const override { return Check(*this, explosion); }

  // The rules, shared with the prototype module's copy.
  static void Push(Component& missile);
  static void Hit(Component& missile, const Collision& collision,
                  const Ref<SceneObject>& explosionTemplate);
  static std::string Check(const Component& missile, const Ref<SceneObject>& explosionTemplate);

  static void Describe(TypeBuilder<MissileTrajectory>& b) {
    b.Field<&MissileTrajectory::explosion>("explosion");
  }
};

}  // namespace tinwing::game
