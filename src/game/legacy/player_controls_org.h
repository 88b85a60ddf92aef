// The free-flight prototype steered by tilt: the heading follows the sideways tilt (a held tilt
// flies a circle), the airplane banks and pitches with it, and a moving touch sets the speed,
// shown by the speed indicator. No box, no level or battery checks.
#pragma once

#include "game/legacy/free_flight.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game {

class PlayerControlsOrg : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerControlsOrg";

  float turnSpeed = 10;            // degrees of heading per physics step and unit of sideways tilt
  float maxTurnLean = 50;          // bank at full sideways tilt (degrees)
  float maxTilt = 50;              // pitch at full forward tilt (degrees)
  float sensitivity = 10;          // blend factor of the rotation step (clamped to 0..1)
  float forwardForce = 1;          // forward force scale
  Ref<Transform> guiSpeedElement;  // put at (0, speed, 0) to show the speed
  bool horizontalOrientation = true;  // landscape screen when true, portrait when false

  float normalizedSpeed() const { return normalizedSpeed_; }
  Vec3 euler() const { return euler_; }

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<PlayerControlsOrg>& b);

 private:
  float normalizedSpeed_ = 0.2f;  // speed fraction set by touch; multiplies the force
  Vec3 euler_;                    // target angles: x pitch, y heading, z bank
  TouchSpeed touch_;
};

}  // namespace tinwing::game
