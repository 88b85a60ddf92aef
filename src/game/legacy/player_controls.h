// The earlier airplane controller, kept beside PlayerControlsCustom. It flies an airplane on its
// own: a constant forward force every physics step, steering by device tilt when the device has
// an accelerometer and by the named axes "Vertical" and "Horizontal" (keyboard, game pad,
// on-screen joystick) when it has none, a clamp that keeps the airplane inside its box, and an
// explosion (and a crash rumble) on any collision, which destroys the airplane. It has no battery,
// no power-ups, no level or scene checks and reports nothing.
//
// The visible model is the direct child named "Plane", looked up every step. Angles follow the
// airplane convention: a positive pitch lowers the nose, so a negative vertical input climbs.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace tinwing::game {

class PlayerControls : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerControls";
  // Name of the model child that banks and pitches.
  static constexpr const char* kModelName = "Plane";

  float turnSpeed = 10;               // sideways move per physics step and unit of input
  float maxTurnLeanHorizontal = 50;   // bank of the model at full sideways input (degrees)
  float maxTiltVertical = 50;         // pitch at full vertical input (degrees)
  float sensitivity = 10;             // blend factor of every rotation step (clamped to 0..1)
  float forwardForce = 1;             // forward force scale
  bool horizontalOrientation = true;  // landscape screen when true, portrait when false
  Ref<SceneObject> explosion;         // template copied at the contact point on a crash
  Ref<SceneObject> pieces;            // debris template copied there too
  float X_Min = 50, X_Max = 50;       // sideways bounds of the box (world x)
  float Y_Min = 50, Y_Max = 50;       // height bounds of the box (world y)

  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnCollision(const Collision& collision) override;

  void FncLimitedMov();
  void FncBlockedMov();

  static void Describe(TypeBuilder<PlayerControls>& b);

 private:
  void SteerByTilt(Vec3 acceleration);
  void SteerByAxes(float v, float h);
  void BlendRotation(Transform& t, Vec3 angles) const;
  Transform* Model();

  float normalizedSpeed = 0.2f;  // forward force multiplier
  Vec3 euler;                    // airplane angles under tilt steering; only x changes
  Vec3 eulerCustom;              // airplane angles under axis steering; only x changes
  Vec3 eulerChild;               // model angles under tilt steering; x and z change
  Vec3 eulerChildCustom;         // model angles under axis steering; x and z change
  Vec3 PlayerTransformPos;       // the clamped position
};

}  // namespace tinwing::game
