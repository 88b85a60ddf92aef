/*
 * Flies the airplane from the physics step: a forward push, steering by one of two input paths,
 * then a clamp to the box. Both paths follow one pattern: the input gives a target pitch and lean,
 * the kept angles ease towards them, and the rotations of the airplane and its model blend towards
 * the kept angles. Each path has its own pair of angle vectors, so neither disturbs the other's
 * easing. A collision ends the flight by copying the templates and destroying the airplane.
 */
#include "game/legacy/player_controls.h"

#include <string>

#include "game/flight/rumble.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Steering stops, and the model levels, this far inside the box.
constexpr float kEdgeMargin = 1;
// Every angle eases towards its target by this factor per step.
constexpr float kEase = 0.2f;
// Tilt steering: the acceleration y that aims level is -kTiltOffsetY; pitch and move gains.
constexpr float kTiltOffsetY = 0.2f;
constexpr float kTiltPitchGain = 1.5f;
constexpr float kTiltMoveGain = 5;

}  // namespace

void PlayerControls::Describe(TypeBuilder<PlayerControls>& b) {
  b.Field<&PlayerControls::turnSpeed>("turnSpeed")
      .Field<&PlayerControls::maxTurnLeanHorizontal>("maxTurnLeanHorizontal")
      .Field<&PlayerControls::maxTiltVertical>("maxTiltVertical")
      .Field<&PlayerControls::sensitivity>("sensitivity")
      .Field<&PlayerControls::forwardForce>("forwardForce")
      .Field<&PlayerControls::horizontalOrientation>("horizontalOrientation")
      .Field<&PlayerControls::explosion>("explosion")
      .Field<&PlayerControls::pieces>("pieces")
      .Field<&PlayerControls::X_Min>("X_Min")
      .Field<&PlayerControls::X_Max>("X_Max")
      .Field<&PlayerControls::Y_Min>("Y_Min")
      .Field<&PlayerControls::Y_Max>("Y_Max");
}

void PlayerControls::OnCreate() {
  world().screen().SetOrientation(horizontalOrientation ? ScreenOrientation::LandscapeLeft
                                                        : ScreenOrientation::Portrait);
}

void PlayerControls::OnStart() { PlayerTransformPos = transform().position(); }

// The clamp runs second so that it bounds the sideways move the steering has just made.
void PlayerControls::OnPhysicsStep() {
  FncLimitedMov();
  FncBlockedMov();
}

// A missing model is not fatal: the warning is logged once for the object's name, and the callers
// skip only the model's rotation.
Transform* PlayerControls::Model() {
  Transform* model = transform().FindChild(kModelName);
  if (model == nullptr)
    LogWarningOnce("PlayerControls.model." + object().name(),
                   "airplane \"" + object().name() +
                       "\" has no child \"Plane\"; it steers "
                       "without banking its model");
  return model;
}

// With the default sensitivity of 10 the blend factor is clamped to 1, so the rotation takes the
// given angles at once and the visible smoothing comes from kEase alone.
void PlayerControls::BlendRotation(Transform& t, Vec3 angles) const {
  t.SetRotation(Nlerp(t.rotation(), FromEuler(angles), sensitivity));
}

void PlayerControls::FncLimitedMov() {
  if (RigidBody* body = object().Get<RigidBody>())
    body->AddRelativeForce({0, 0, normalizedSpeed * forwardForce});
  const Input& input = world().input();
  if (input.hasAccelerometer())
    SteerByTilt(input.acceleration());
  else
    SteerByAxes(input.GetAxis("Vertical"), input.GetAxis("Horizontal"));
}

void PlayerControls::SteerByTilt(Vec3 acceleration) {
  Transform& self = transform();
  const Vec3 p = self.position();
  const float ay = acceleration.y;
  const float ax = acceleration.x;
  const bool pitchBlocked =
      (ay > 0 && p.y > Y_Max - kEdgeMargin) || (ay < 0 && p.y < Y_Min + kEdgeMargin);
  // With maxTiltVertical at 50, a reading of -0.2 aims level and a reading of 0 aims at 0.2 * 50 *
  // 1.5 = 15 degrees.
  const float pitch = pitchBlocked ? 0 : (ay + kTiltOffsetY) * maxTiltVertical * kTiltPitchGain;
  euler.x = Lerp(euler.x, pitch, kEase);
  BlendRotation(self, euler);
  eulerChild.x = Lerp(eulerChild.x, pitch, kEase);

  // Only input that leads further out is blocked. With X_Max at 50, a positive ax has no effect
  // beyond x = 49, while a negative one still steers back.
  const bool sideBlocked =
      (ax < 0 && p.x < X_Min + kEdgeMargin) || (ax > 0 && p.x > X_Max - kEdgeMargin);
  // When the side is blocked the target lean stays 0, so the model eases back to level at the
  // edge.
  float lean = 0;
  if (!sideBlocked) {
    self.Translate({ax * turnSpeed * kTiltMoveGain, 0, 0}, /*ownAxes=*/true);
    lean = -(ax * maxTurnLeanHorizontal);
  }
  eulerChild.z = Lerp(eulerChild.z, lean, kEase);
  if (Transform* model = Model()) BlendRotation(*model, eulerChild);
}

void PlayerControls::SteerByAxes(float v, float h) {
  Transform& self = transform();
  const Vec3 p = self.position();
  // The signs are the tilt's turned round: a negative input climbs.
  const bool pitchBlocked =
      (v < 0 && p.y > Y_Max - kEdgeMargin) || (v > 0 && p.y < Y_Min + kEdgeMargin);
  // Unlike tilt, the axis has no offset or extra gain: zero input aims level, and v = 1 aims at
  // maxTiltVertical itself.
  const float pitch = pitchBlocked ? 0 : v * maxTiltVertical;
  eulerCustom.x = Lerp(eulerCustom.x, pitch, kEase);
  BlendRotation(self, eulerCustom);
  eulerChildCustom.x = Lerp(eulerChildCustom.x, pitch, kEase);

  const bool sideBlocked =
      (h < 0 && p.x < X_Min + kEdgeMargin) || (h > 0 && p.x > X_Max - kEdgeMargin);
  float lean = 0;
  if (!sideBlocked) {
    // At the default turnSpeed, h = 1 moves 10 units in one step, far more than the margin of 1,
    // so the margin alone cannot hold the box; FncBlockedMov cuts off the overshoot.
    self.Translate({h * turnSpeed, 0, 0}, /*ownAxes=*/true);
    lean = -(h * maxTurnLeanHorizontal);
  }
  eulerChildCustom.z = Lerp(eulerChildCustom.z, lean, kEase);
  if (Transform* model = Model()) BlendRotation(*model, eulerChildCustom);
}

void PlayerControls::FncBlockedMov() {
  Transform& self = transform();
  const Vec3 p = self.position();
  // An x of 57 with X_Max at 50 becomes 50. z passes through unchanged, so the forward flight has
  // no bound.
  PlayerTransformPos = {Clamp(p.x, X_Min, X_Max), Clamp(p.y, Y_Min, Y_Max), p.z};
  self.SetPosition(PlayerTransformPos);
}

void PlayerControls::OnCollision(const Collision& collision) {
  if (object().destroyed()) return;  // a second contact in the same step
  Vec3 at = transform().position();
  Quat turn = transform().rotation();
  // Without a contact the copies take the airplane's own position and rotation; with one, their up
  // axis is turned onto the normal of the first contact.
  if (!collision.contacts.empty()) {
    at = collision.contacts.front().point;
    turn = FromToRotation(Vec3::Up(), collision.contacts.front().normal);
  }
  const std::string& who = object().name();
  if (explosion)
    world().Copy(*explosion, at, turn);
  else
    LogWarningOnce(
        "PlayerControls.explosion." + who,
        "airplane \"" + who + "\": no explosion template is set; it crashes without one");
  if (pieces)
    world().Copy(*pieces, at, turn);
  else
    LogWarningOnce(
        "PlayerControls.pieces." + who,
        "airplane \"" + who + "\": no pieces template is set; it crashes without debris");
  RumbleForCrash(world());
  // Destruction comes last because the steps above still read this object's name, world and
  // placement.
  world().Destroy(object());
}

}  // namespace tinwing::game
