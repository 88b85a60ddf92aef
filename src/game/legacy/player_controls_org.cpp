/*
 * Splits the tilt prototype between two callbacks: frames turn touches into a speed fraction, and
 * physics steps use it as force and turn the airplane. normalizedSpeed_ carries the speed from one
 * to the other.
 */
#include "game/legacy/player_controls_org.h"

#include "platform/world.h"

namespace tinwing::game {

void PlayerControlsOrg::Describe(TypeBuilder<PlayerControlsOrg>& b) {
  b.Field<&PlayerControlsOrg::turnSpeed>("turnSpeed")
      .Field<&PlayerControlsOrg::maxTurnLean>("maxTurnLean")
      .Field<&PlayerControlsOrg::maxTilt>("maxTilt")
      .Field<&PlayerControlsOrg::sensitivity>("sensitivity")
      .Field<&PlayerControlsOrg::forwardForce>("forwardForce")
      .Field<&PlayerControlsOrg::guiSpeedElement>("guiSpeedElement")
      .Field<&PlayerControlsOrg::horizontalOrientation>("horizontalOrientation");
}

void PlayerControlsOrg::OnCreate() {
  SetFlightOrientation(world(), horizontalOrientation);
  // Shows the starting speed of 0.2 before a touch has moved.
  PlaceSpeedIndicator(guiSpeedElement, normalizedSpeed_);
}

void PlayerControlsOrg::OnFrame() {
  if (touch_.Read(world(), normalizedSpeed_))
    PlaceSpeedIndicator(guiSpeedElement, normalizedSpeed_);
}

void PlayerControlsOrg::OnPhysicsStep() {
  PushForward(*this, normalizedSpeed_, forwardForce);
  // euler_ is updated in place, so the heading builds up from step to step.
  TiltFlightStep(*this, euler_, turnSpeed, maxTurnLean, maxTilt, sensitivity);
}

}  // namespace tinwing::game
