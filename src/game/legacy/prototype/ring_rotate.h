// Spins its object about its own z axis at `rotateSpeed` degrees per second of scaled frame time
// (a paused game holds it).
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game::prototype {

class RingRotate : public Component {
 public:
  static constexpr const char* kTypeName = "RingRotate";

  float rotateSpeed = 5;  // degrees per second

  void OnFrame() override { transform().Rotate({0, 0, rotateSpeed * world().time().deltaTime()}); }

  static void Describe(TypeBuilder<RingRotate>& b) {
    b.Field<&RingRotate::rotateSpeed>("rotateSpeed");
  }
};

}  // namespace tinwing::game::prototype
