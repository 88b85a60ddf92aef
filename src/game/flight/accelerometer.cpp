/*
 * Steers an object by device tilt in two stages. OnCreate turns the stored rest pose into a
 * calibration matrix and the stored sensitivity into an easing factor. OnPhysicsStep then passes
 * each raw reading through FixAcceleration, scales it to target angles, and eases first the angles
 * and then the object's rotation towards them.
 */
#include "game/flight/accelerometer.h"

#include <cmath>
#include <string>

#include "game/core/constants.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// The stored pose is in g; anything shorter than this has no direction to calibrate against.
constexpr float kShortestRestPose = 1e-4f;
// "SensitivityValue" holds the easing factor times this.
constexpr float kSensitivityScale = 10;

}  // namespace

void Accelerometer::OnCreate() {
  PreferenceStore& store = world().store();
  const std::string who = object().name();

  const float storedSensitivity = store.GetFloat(Names::sensitivityValue);
  if (std::isfinite(storedSensitivity)) {
    // With the scale of 10, a stored 2.5 gives an easing factor of 0.25.
    sensitivity_ = storedSensitivity / kSensitivityScale;
  } else {
    LogWarningOnce("Accelerometer.sensitivity." + who,
                   "Accelerometer on \"" + who +
                       "\": the stored \"SensitivityValue\" is not a finite number; "
                       "easing by the default 0.1");
  }

  const Vec3 rest(store.GetFloat(Prefs::AccelerometerX), store.GetFloat(Prefs::AccelerometerY),
                  store.GetFloat(Prefs::AccelerometerZ));
  Quat q;  // no rotation
  // This test must precede the length test: a NaN length compares false with the threshold and
  // would reach Normalize.
  if (!IsFinite(rest)) {
    LogWarningOnce("Accelerometer.rest." + who, "Accelerometer on \"" + who +
                                                    "\": the stored rest pose is not finite; the "
                                                    "tilt is read uncalibrated");
  } else if (std::sqrt(Dot(rest, rest)) < kShortestRestPose) {
    LogWarningOnce("Accelerometer.rest." + who, "Accelerometer on \"" + who +
                                                    "\": no rest pose is stored (it is zero); the "
                                                    "tilt is read uncalibrated");
  } else {
    q = FromToRotation(Vec3(0, 0, -1), Normalize(rest));
  }
  // q takes the neutral direction onto the rest pose, so the inverse takes the rest pose back to
  // (0, 0, -1). A device held as calibrated therefore reads zero in x and y, and both target
  // angles are 0.
  calibrationMatrix_ = Inverse(TRS(Vec3(), q, Vec3::One()));
}

Vec3 Accelerometer::FixAcceleration(Vec3 acceleration) const {
  return TransformDirection(calibrationMatrix_, acceleration);
}

void Accelerometer::OnPhysicsStep() {
  const Vec3 v = FixAcceleration(world().input().acceleration());
  float pitchTarget, yawTarget;
  if (horizontalOrientation) {
    pitchTarget = v.y * maxTiltVertical;
    yawTarget = v.x * maxTurnLeanHorizontal;
  } else {
    // Portrait swaps the roles of the two axes. With a maximum of 50, a calibrated x of -0.2 gives
    // a pitch target of 10 degrees.
    pitchTarget = -v.x * maxTiltVertical;
    yawTarget = v.y * maxTurnLeanHorizontal;
  }
  // The factor applies per physics step, not per second. From 0 towards 10 degrees at 0.1, the
  // angle reads 1 after one step and 1.9 after two.
  euler_.x = Lerp(euler_.x, pitchTarget, sensitivity_);
  euler_.y = Lerp(euler_.y, yawTarget, sensitivity_);
  Transform& self = transform();
  // The rotation eases towards the already eased angles by the same factor, so it lags behind
  // them.
  self.SetRotation(Nlerp(self.rotation(), FromEuler(euler_), sensitivity_));
}

}  // namespace tinwing::game
