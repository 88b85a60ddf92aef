// Turns its object, such as a propeller, at a constant rate about its own axes, once per physics
// step (so the rate holds whatever the step length, and a paused game holds it).
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game {

class FanRotate : public Component {
 public:
  static constexpr const char* kTypeName = "FanRotate";

  Vec3 Axis{1, 1, 1};  // degrees per second about the own x, y and z axes

  void OnPhysicsStep() override { transform().Rotate(Axis * world().time().fixedDeltaTime()); }

  static void Describe(TypeBuilder<FanRotate>& b) { b.Field<&FanRotate::Axis>("Axis"); }
};

}  // namespace tinwing::game
