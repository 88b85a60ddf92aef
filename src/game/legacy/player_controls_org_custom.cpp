/*
 * Flies the prototype from the named axes: frames update the speed fraction from touches, and
 * physics steps push with it and turn the airplane towards the angles kept in eulerCustom_.
 */
#include "game/legacy/player_controls_org_custom.h"

#include "platform/world.h"

namespace tinwing::game {

namespace {

// Bank and pitch ease towards their targets by this factor per step.
constexpr float kEase = 0.2f;

}  // namespace

void PlayerControlsOrgCustom::Describe(TypeBuilder<PlayerControlsOrgCustom>& b) {
  using C = PlayerControlsOrgCustom;
  b.Field<&C::turnSpeed>("turnSpeed")
      .Field<&C::maxTurnLeanHorizontal>("maxTurnLeanHorizontal")
      .Field<&C::maxTiltVertical>("maxTiltVertical")
      .Field<&C::sensitivity>("sensitivity")
      .Field<&C::forwardForce>("forwardForce")
      .Field<&C::guiSpeedElement>("guiSpeedElement")
      .Field<&C::horizontalOrientation>("horizontalOrientation");
}

void PlayerControlsOrgCustom::OnFrame() {
  // When nothing moved, the speed keeps its last value, so lifting the finger does not slow the
  // airplane.
  if (touch_.Read(world(), normalizedSpeed_))
    PlaceSpeedIndicator(guiSpeedElement, normalizedSpeed_);
}

void PlayerControlsOrgCustom::OnPhysicsStep() {
  PushForward(*this, normalizedSpeed_, forwardForce);
  const Input& input = world().input();
  const float v = input.GetAxis("Vertical");
  const float h = input.GetAxis("Horizontal");
  eulerCustom_.x = Lerp(eulerCustom_.x, v * maxTiltVertical, kEase);
  eulerCustom_.y = Repeat(eulerCustom_.y + h * turnSpeed, 360);  // the heading, kept in 0..360
  // A positive h banks negatively: h = 1 aims at -50 by default, and the first step reaches -10.
  // Without input, bank and pitch ease back to 0 while the heading holds.
  eulerCustom_.z = Lerp(eulerCustom_.z, -(h * maxTurnLeanHorizontal), kEase);
  BlendAirplane(*this, eulerCustom_, sensitivity);
}

}  // namespace tinwing::game
