// A mover that keeps a clean-up volume a fixed distance behind the airplane, so that everything
// the airplane has passed is swept up and the number of live objects stays bounded.
#pragma once

#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::game {

// Keeps its object Distance units behind the airplane along world z (x and y stay as placed),
// moving only forwards. Runs each physics step; with a kinematic RigidBody the move is a sweep,
// so a trigger on the object meets everything it passes.
class KeepBehindPlayer : public Component {
 public:
  static constexpr const char* kTypeName = "KeepBehindPlayer";

  float Distance = 30;  // world units behind the airplane

  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<KeepBehindPlayer>& b) {
    b.Field<&KeepBehindPlayer::Distance>("Distance");
  }

 private:
  Ref<Transform> player;
};

}  // namespace tinwing::game
