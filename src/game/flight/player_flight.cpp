// The movement law of the player's airplane, once per physics step: thrust along its own
// forward axis, steering by the joystick axes or by device tilt, and the clamp into the flight
// box. Steering pitches the whole airplane (which turns the thrust up or down) and moves it
// sideways directly, while the visible body leans into the motion. With an empty battery the
// thrust becomes a dive and the box stops holding the airplane, so it sinks to the ground.
//
// Nothing here allocates: it runs every fixed step.
#include "game/core/constants.h"
#include "game/core/sc_manager.h"
#include "game/flight/player_controls_custom.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Dive with an empty battery: this many times the thrust downwards, and this fraction forwards.
constexpr float kDiveDown = 15.0f;
constexpr float kDiveForward = 0.5f;
// Button steering stops pitching this far inside the height bounds; tilt steering this far.
constexpr float kButtonPitchMargin = 1.0f;
constexpr float kTiltPitchMargin = 0.2f;
// Body lean and sideways moves stop this far inside the bounds.
constexpr float kEdgeMargin = 1.0f;
// Easing back to level when blocked, and the fixed easing of tilt steering.
constexpr float kEaseBack = 0.2f;
constexpr float kTiltEase = 0.8f;
// Tilt steering: a device held at this acceleration y aims level; pitch and move gains.
constexpr float kTiltRestY = 0.4f;
constexpr float kTiltPitchGain = 2.5f;
constexpr float kTiltMoveGain = 5.0f;
constexpr float kTiltLeanGain = -2.0f;

}  // namespace

void PlayerControlsCustom::OnPhysicsStep() {
  if (!Scenes::IsGameplay(sceneBuildIndex()) || !LevelStarted()) return;
  FncLimitedMov();
  FncBlockedMov();
}

void PlayerControlsCustom::FncLimitedMov() {
  RigidBody* body = myRigidbody();
  if (body == nullptr) return;  // reported once at start
  const float thrust = normalizedSpeed * forwardForce;
  if (timerNitroActive > 0)
    body->AddRelativeForce({0, 0, thrust * NitroForceMult});
  else if (currentBatteryCharge > 0)
    body->AddRelativeForce({0, 0, thrust});
  else
    body->AddRelativeForce({0, -kDiveDown * thrust, kDiveForward * thrust});
  ControlButton();
  ControlAccelerometer();
}

void PlayerControlsCustom::ControlButton() {
  if (currentControlType != Values::ControlTypeButtons) return;
  RigidBody& body = *myRigidbody();
  const Input& input = world().input();
  const float h = input.GetAxis("Horizontal");
  const float axis = input.GetAxis("Vertical");
  const float v = invertVertical_ ? -axis : axis;
  const Vec3 p = body.position();
  const bool charged = currentBatteryCharge > 0;

  const bool pitchBlocked = charged && ((v < 0 && p.y > Y_Max - kButtonPitchMargin) ||
                                        (v > 0 && p.y < Y_Min + kButtonPitchMargin));
  eulerCustom.x = Lerp(eulerCustom.x, pitchBlocked ? 0.0f : v * maxTiltVertical, sensitivity);
  body.SetRotation(Nlerp(body.rotation(), FromEuler(eulerCustom), sensitivity));
  eulerChildCustom.x = pitchBlocked ? Lerp(eulerChildCustom.x, 0.0f, kEaseBack)
                                    : Lerp(eulerChildCustom.x, v * maxTiltVertical, sensitivity);

  const bool sideBlocked =
      (h < 0 && p.x < X_Min + kEdgeMargin) || (h > 0 && p.x > X_Max - kEdgeMargin);
  if (sideBlocked) {
    eulerChildCustom.z = Lerp(eulerChildCustom.z, 0.0f, kEaseBack);
  } else {
    MoveSideways(h * turnSpeed);
    eulerChildCustom.z = Lerp(eulerChildCustom.z, -h * maxTurnLeanHorizontal, sensitivity);
  }
  TurnBody(eulerChildCustom);
}

void PlayerControlsCustom::ControlAccelerometer() {
  if (currentControlType != Values::ControlTypeAccelerometer) return;
  RigidBody& body = *myRigidbody();
  const Vec3 acceleration = world().input().acceleration();
  const float a = acceleration.y + kTiltRestY;
  const float b = acceleration.x;
  const Vec3 p = body.position();
  const bool charged = currentBatteryCharge > 0;
  const float pitchTarget = a * maxTiltVertical * kTiltPitchGain;

  const bool pitchBlocked = charged && ((a < 0 && p.y > Y_Max - kTiltPitchMargin) ||
                                        (a > 0 && p.y < Y_Min + kTiltPitchMargin));
  euler.x = pitchBlocked ? Lerp(euler.x, 0.0f, kEaseBack) : Lerp(euler.x, pitchTarget, kTiltEase);
  body.SetRotation(Nlerp(body.rotation(), FromEuler(euler), sensitivity));

  const bool bodyBlocked =
      (a < 0 && p.y > Y_Max - kEdgeMargin) || (a > 0 && p.y < Y_Min + kEdgeMargin);
  eulerChild.x = bodyBlocked ? Lerp(eulerChild.x, 0.0f, kEaseBack)
                             : Lerp(eulerChild.x, pitchTarget, kTiltEase);

  const bool sideBlocked =
      (b < 0 && p.x < X_Min + kEdgeMargin) || (b > 0 && p.x > X_Max - kEdgeMargin);
  if (sideBlocked) {
    eulerChild.z = Lerp(eulerChild.z, 0.0f, kEaseBack);
  } else {
    MoveSideways(b * turnSpeed * kTiltMoveGain);
    eulerChild.z = Lerp(eulerChild.z, b * maxTurnLeanHorizontal * kTiltLeanGain, kEaseBack);
  }
  TurnBody(eulerChild);
}

// A direct move along the airplane's own x axis, not a force and not scaled by the step time.
// It goes through the body so that the clamp that follows in this step sees it.
void PlayerControlsCustom::MoveSideways(float distance) {
  if (distance == 0) return;
  RigidBody& body = *myRigidbody();
  body.SetPosition(body.position() + body.rotation() * Vec3(distance, 0, 0));
}

void PlayerControlsCustom::TurnBody(Vec3 angles) {
  Transform* visible = planeBody();
  if (visible == nullptr) return;  // reported once at start
  if (noBank_) angles.z = 0;       // the lean state runs on, only the roll is not shown
  visible->SetRotation(Nlerp(visible->rotation(), FromEuler(angles), sensitivity));
}

void PlayerControlsCustom::FncBlockedMov() {
  if (!LevelStarted() || !(currentBatteryCharge > 0)) return;
  RigidBody* body = myRigidbody();
  if (body == nullptr) return;
  const Vec3 p = body->position();
  PlayerTransformPos = p;
  PlayerTransformPos.x = Clamp(p.x, X_Min, X_Max);
  if (p.y < Y_Min)
    PlayerTransformPos.y = Y_Min;
  else if (p.y > Y_Max)
    PlayerTransformPos.y = Y_Max;
  body->SetPosition(PlayerTransformPos);
}

}  // namespace tinwing::game
