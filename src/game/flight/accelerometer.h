// Turns its object to follow the device's tilt, measured against a stored rest pose. When it is
// created it reads the rest pose ("AccelerometerX/Y/Z") and the sensitivity ("SensitivityValue",
// ten times the easing factor) from the preference store and builds the rotation that takes the
// rest pose onto the neutral direction (0, 0, -1). Each physics step it eases the object's pitch
// and yaw towards angles proportional to the calibrated tilt.
//
// The calibration is read once: a changed stored pose takes effect in a newly created component.
// A rest pose of zero (nothing calibrated yet), or stored values that are not numbers, give the
// identity calibration with a warning; a sensitivity that is not a number keeps the default 0.1.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game {

class Accelerometer : public Component {
 public:
  static constexpr const char* kTypeName = "Accelerometer";

  float maxTurnLeanHorizontal = 50;   // yaw, degrees per unit of calibrated sideways tilt
  float maxTiltVertical = 50;         // pitch, degrees per unit of calibrated forward tilt
  Ref<SceneObject> caliberationBox;   // kept for the content; nothing reads it
  bool horizontalOrientation = true;  // the device is held in landscape (true) or portrait

  // The calibrated reading of a raw acceleration: the calibration's rotation applied to it.
  Vec3 FixAcceleration(Vec3 acceleration) const;
  float sensitivity() const { return sensitivity_; }
  Vec3 euler() const { return euler_; }

  void OnCreate() override;
  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<Accelerometer>& b) {
    b.Field<&Accelerometer::maxTurnLeanHorizontal>("maxTurnLeanHorizontal")
        .Field<&Accelerometer::maxTiltVertical>("maxTiltVertical")
        .Field<&Accelerometer::caliberationBox>("caliberationBox")
        .Field<&Accelerometer::horizontalOrientation>("horizontalOrientation");
  }

 private:
  float sensitivity_ = 0.1f;  // easing factor, replaced from the store when created
  Vec3 euler_;                // pitch (x) and yaw (y) in degrees; z stays 0
  Mat4 calibrationMatrix_;    // inverse of the rest pose's rotation
};

}  // namespace tinwing::game
