// Content name "rotation universal". Spins its object by `mySpeed` degrees about its own axes in
// every frame, not scaled by the frame time: the rate follows the frame rate, and a paused game
// does not hold it.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game::prototype {

class RotationUniversal : public Component {
 public:
  static constexpr const char* kTypeName = "rotation universal";

  Vec3 mySpeed;  // degrees per frame about the own x, y and z axes

  void OnFrame() override { transform().Rotate(mySpeed); }

  static void Describe(TypeBuilder<RotationUniversal>& b) {
    b.Field<&RotationUniversal::mySpeed>("mySpeed");
  }
};

}  // namespace tinwing::game::prototype
