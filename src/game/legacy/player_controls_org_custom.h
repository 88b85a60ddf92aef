// The free-flight prototype steered by the named axes "Vertical" and "Horizontal" (keyboard, game
// pad, on-screen joystick): the heading accumulates the sideways input, the airplane banks and
// pitches with it, and a moving touch sets the speed, shown by the speed indicator once it moves.
#pragma once

#include "game/legacy/free_flight.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game {

class PlayerControlsOrgCustom : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerControlsOrgCustom";

  float turnSpeed = 10;               // degrees of heading per physics step and unit of input
  float maxTurnLeanHorizontal = 50;   // bank at full sideways input (degrees)
  float maxTiltVertical = 50;         // pitch at full vertical input (degrees)
  float sensitivity = 10;             // blend factor of the rotation step (clamped to 0..1)
  float forwardForce = 1;             // forward force scale
  Ref<Transform> guiSpeedElement;     // put at (0, speed, 0) when a touch sets the speed
  bool horizontalOrientation = true;  // landscape screen when true, portrait when false

  float normalizedSpeed() const { return normalizedSpeed_; }
  Vec3 eulerCustom() const { return eulerCustom_; }

  void OnCreate() override { SetFlightOrientation(world(), horizontalOrientation); }
  void OnFrame() override;
  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<PlayerControlsOrgCustom>& b);

 private:
  float normalizedSpeed_ = 0.2f;
  Vec3 eulerCustom_;  // target angles: x pitch, y heading, z bank
  TouchSpeed touch_;
};

}  // namespace tinwing::game
