// The prototype module's airplane controller: the same free flight by tilt as PlayerControlsOrg
// of the main module (its fields in a different order), for scenes written against this module.
#pragma once

#include "game/legacy/free_flight.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game::prototype {

class PlayerControls : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerControls";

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

  static void Describe(TypeBuilder<PlayerControls>& b);

 private:
  float normalizedSpeed_ = 0.2f;
  Vec3 euler_;
  TouchSpeed touch_;
};

}  // namespace tinwing::game::prototype
