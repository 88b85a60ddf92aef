/*
 * Supplies the steps that free-flight controllers run from their frame and physics callbacks. A
 * moving touch or dragged pointer becomes a speed fraction, which scales the push along the
 * forward axis. Tilt becomes target angles in a vector that the caller keeps between steps, and
 * the airplane's rotation is blended towards them.
 */
#include "game/legacy/free_flight.h"

#include "platform/physics.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Bank and pitch ease towards their targets by this factor per step.
constexpr float kEase = 0.2f;

}  // namespace

bool TouchSpeed::Read(World& world, float& speed) {
  const Input& input = world.input();
  const float height = static_cast<float>(world.screen().height());
  // Keeps the division in fromY valid. With a height of 800, a touch at y = 200 gives 1 - 200 /
  // 800 = 0.75.
  if (!(height > 0)) return false;
  // Pixels count from the top edge; the speed from the bottom.
  auto fromY = [height](float y) { return Clamp01(1 - y / height); };
  bool moved = false;
  for (const Touch& touch : input.touches()) {
    if (touch.phase != TouchPhase::Moved) continue;
    speed = fromY(touch.position.y);
    moved = true;
  }
  if (input.touchCount() == 0 && input.GetPointerButton()) {
    // A held mouse on a desktop: it counts once it moves after going down.
    const Vec2 at = input.pointerPosition();
    // The frame of the press only records the position; otherwise the jump from the last held
    // position would count as a drag.
    if (!input.GetPointerButtonDown() && (at.x != lastPointer_.x || at.y != lastPointer_.y)) {
      speed = fromY(at.y);
      moved = true;
    }
    lastPointer_ = at;
  }
  return moved;
}

void PlaceSpeedIndicator(const Ref<Transform>& indicator, float speed) {
  if (Transform* t = indicator.get()) t->SetLocalPosition({0, speed, 0});
}

void SetFlightOrientation(World& world, bool horizontal) {
  world.screen().SetOrientation(horizontal ? ScreenOrientation::LandscapeLeft
                                           : ScreenOrientation::Portrait);
}

void PushForward(Component& airplane, float normalizedSpeed, float forwardForce) {
  if (RigidBody* body = airplane.object().Get<RigidBody>())
    body->AddRelativeForce({0, 0, normalizedSpeed * forwardForce});
}

void BlendAirplane(Component& airplane, Vec3 angles, float sensitivity) {
  const Quat target = FromEuler(angles);
  if (RigidBody* body = airplane.object().Get<RigidBody>()) {
    body->SetRotation(Nlerp(body->rotation(), target, sensitivity));
    return;
  }
  Transform& t = airplane.transform();
  t.SetRotation(Nlerp(t.rotation(), target, sensitivity));
}

void TiltFlightStep(Component& airplane, Vec3& euler, float turnSpeed, float maxTurnLean,
                    float maxTilt, float sensitivity) {
  const Vec3 a = airplane.world().input().acceleration();
  // At heading 355, a.x = 1 and turnSpeed 10 give 365, which wraps to 5.
  euler.y = Repeat(euler.y + a.x * turnSpeed, 360);  // the heading, kept in 0..360
  // With a.x held at 1 and maxTurnLean 50 the bank goes from 0 to -10, then to -18, closing a
  // fifth of the gap per step.
  euler.z = Lerp(euler.z, -(a.x * maxTurnLean), kEase);
  euler.x = Lerp(euler.x, a.y * maxTilt, kEase);
  BlendAirplane(airplane, euler, sensitivity);
}

}  // namespace tinwing::game
