// Content name "speed movement". An empty component: no fields and no behaviour; scenes of the
// prototype module carry it.
#pragma once

#include "platform/component.h"

namespace tinwing::game::prototype {

class SpeedMovement : public Component {
 public:
  static constexpr const char* kTypeName = "speed movement";
};

}  // namespace tinwing::game::prototype
