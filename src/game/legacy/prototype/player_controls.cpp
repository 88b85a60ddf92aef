/*
 * Flies the prototype airplane through shared free-flight helpers. Frames pass normalizedSpeed_ to
 * the touch reader, and physics steps push the plane with the value held there, so a new speed
 * takes effect at the next step; euler_ stays in the component between tilt steps.
 */
#include "game/legacy/prototype/player_controls.h"

#include "platform/world.h"

namespace tinwing::game::prototype {

void PlayerControls::Describe(TypeBuilder<PlayerControls>& b) {
  b.Field<&PlayerControls::turnSpeed>("turnSpeed")
      .Field<&PlayerControls::maxTurnLean>("maxTurnLean")
      .Field<&PlayerControls::maxTilt>("maxTilt")
      .Field<&PlayerControls::sensitivity>("sensitivity")
      .Field<&PlayerControls::forwardForce>("forwardForce")
      .Field<&PlayerControls::guiSpeedElement>("guiSpeedElement")
      .Field<&PlayerControls::horizontalOrientation>("horizontalOrientation");
}

void PlayerControls::OnCreate() {
  SetFlightOrientation(world(), horizontalOrientation);
  // Shows the starting speed of 0.2, since OnFrame moves the indicator only when the touch read
  // returns true.
  PlaceSpeedIndicator(guiSpeedElement, normalizedSpeed_);
}

void PlayerControls::OnFrame() {
  if (touch_.Read(world(), normalizedSpeed_))
    PlaceSpeedIndicator(guiSpeedElement, normalizedSpeed_);
}

void PlayerControls::OnPhysicsStep() {
  PushForward(*this, normalizedSpeed_, forwardForce);
  TiltFlightStep(*this, euler_, turnSpeed, maxTurnLean, maxTilt, sensitivity);
}

}  // namespace tinwing::game::prototype
