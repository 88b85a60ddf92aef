#include "game/world/autopilot.h"

#include <algorithm>
#include <cmath>

#include "game/flight/player_controls_custom.h"
#include "game/ui/ui_manager.h"
#include "game/world/pickup_item.h"
#include "game/world/vehicle_movement.h"
#include "game/world/world_common.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tinwing::game {

namespace {

// How much each kind of pickup is worth chasing. Batteries matter more as the charge runs low.
float Worth(const PickupItem& p, float charge) {
  using T = PickupItem::ItemTypes;
  switch (p.ItemType) {
    case T::CoinSilver:
      return 1;
    case T::CoinGold:
      return 8;
    case T::Battery:
      return charge < 30 ? 30 : charge < 60 ? 6 : 1.5f;
    case T::Magnet:
    case T::Nitro:
    case T::Shield:
      return 4;
    default:
      return 0;
  }
}

// Half extents and centre of an object's box collider in world units (rotation ignored: the
// boxes here are symmetric about the turns traffic makes); a 1 x 1 x 1 box when it has none.
void BoxOf(const SceneObject& object, Vec3& centre, Vec3& half) {
  const Transform& t = object.transform();
  const Vec3 s = t.lossyScale();
  centre = t.position();
  half = {0.5f * s.x, 0.5f * s.y, 0.5f * s.z};
  if (const BoxCollider* box = object.Get<BoxCollider>()) {
    centre += t.rotation() * Vec3(box->center.x * s.x, box->center.y * s.y, box->center.z * s.z);
    half = {0.5f * box->size.x * std::fabs(s.x), 0.5f * box->size.y * std::fabs(s.y),
            0.5f * box->size.z * std::fabs(s.z)};
  }
}

// The airplane's vertical input: positive lowers the nose (a descent), negative raises it.
constexpr float kClimb = -1;

// Clearances kept from traffic (world units) and the time ahead within which it counts.
constexpr float kSideClearance = 0.3f;
constexpr float kTopClearance = 0.7f;
constexpr float kTrafficHorizon = 2.2f;  // seconds
// A climb rate the airplanes reach quickly (units per second), for judging whether to go over.
constexpr float kClimbRate = 5;

}  // namespace

void Autopilot::OnDisable() { SetAxes(0, 0); }

void Autopilot::SetAxes(float horizontal, float vertical) {
  Input& input = world().input();
  input.SetVirtualAxis("Horizontal", horizontal);
  // The pilot works in the flight law's terms (positive lowers the nose); it holds the stick as
  // the player set it up.
  input.SetVirtualAxis("Vertical", invertVertical_ ? -vertical : vertical);
}

bool Autopilot::Visible(Vec3 point) const {
  const Camera* camera = Camera::Active(world());
  if (camera == nullptr) return true;  // nothing draws the scene: judge by "ahead" alone
  const Screen& screen = world().screen();
  const Vec3 p = camera->WorldToScreenPoint(point, screen.width(), screen.height());
  return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(screen.width()) &&
         p.y <= static_cast<float>(screen.height());
}

void Autopilot::OnFrame() {
  if (!LevelStarted()) {
    SetAxes(0, 0);
    WaitAndRestart();
    return;
  }
  sawRun_ = true;
  waited_ = 0;
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) return;
  PlayerControlsCustom* controls = airplane->object().Get<PlayerControlsCustom>();
  if (controls == nullptr) return;
  Fly(*airplane, *controls);
}

void Autopilot::WaitAndRestart() {
  // A run that ended before this pilot's first frame counts as well.
  if (!(sawRun_ || world().runStats().levelEnded) || restartRequested_) return;
  const Ref<SceneObject>& panel = UiManager::Instance().ClsUi.Panels.LevelComplete;
  // Without a panel in the scene, the pause that comes with it marks the same moment.
  const bool shown = panel ? panel->activeInHierarchy() : world().time().timeScale() == 0;
  if (!shown) return;
  waited_ += world().time().unscaledDeltaTime();
  if (waited_ < RestartDelay) return;
  restartRequested_ = true;
  world().scenes().Load(world().scenes().activeBuildIndex());
}

void Autopilot::Fly(Transform& airplane, PlayerControlsCustom& controls) {
  invertVertical_ = controls.invertVertical();
  const Vec3 at = airplane.position();
  Vec3 velocity{0, 0, 20};
  if (const RigidBody* body = airplane.object().Get<RigidBody>()) velocity = body->velocity();
  const float speed = std::max(velocity.z, 5.0f);
  const float step = world().time().fixedDeltaTime();
  const float lateralSpeed = step > 0 ? controls.turnSpeed / step : 5.0f;
  ChooseTarget(at, speed, lateralSpeed, controls.CurrentBatteryCharge());
  AvoidTraffic(at, speed, lateralSpeed, controls);
  Steer(at, velocity);
}

void Autopilot::ChooseTarget(Vec3 at, float speed, float lateralSpeed, float charge) {
  pickups_.clear();
  world().FindComponents<PickupItem>(pickups_);
  // How fast the height can change, roughly (units per second); kept modest so that it only
  // chases what it will really reach.
  constexpr float kVerticalSpeed = 4;
  float bestScore = 0;
  Vec2 best{CruiseX, CruiseHeight};
  float keptScore = 0;
  for (PickupItem* p : pickups_) {
    if (p->object().destroyed()) continue;
    const Vec3 q = p->transform().position();
    const float dz = q.z - at.z;
    if (dz < 0.3f || dz > LookAhead || !Visible(q)) continue;
    const float t = dz / speed;
    const float reachX = lateralSpeed * 0.85f * t + 0.25f;
    const float reachY = kVerticalSpeed * t + 0.25f;
    if (std::fabs(q.x - at.x) > reachX || std::fabs(q.y - at.y) > reachY) continue;
    const float score = Worth(*p, charge) / (t + 0.6f);
    if (score > bestScore) {
      bestScore = score;
      best = {q.x, q.y};
    }
    if (hasChosen_ && std::fabs(q.x - chosen_.x) < 0.01f && std::fabs(q.y - chosen_.y) < 0.01f)
      keptScore = std::max(keptScore, score);
  }
  // Stay with the row being collected unless something clearly better turns up.
  if (keptScore > 0 && keptScore * 1.6f >= bestScore) best = chosen_;
  hasChosen_ = bestScore > 0;
  chosen_ = best;
  target_ = best;
}

void Autopilot::AvoidTraffic(Vec3 at, float speed, float lateralSpeed,
                             const PlayerControlsCustom& controls) {
  vehicles_.clear();
  world().FindComponents<VehicleMovement>(vehicles_);
  Vec3 ownCentre, ownHalf;
  BoxOf(controls.object(), ownCentre, ownHalf);
  // Lateral moves and climbs stop this far inside the flight box.
  const float lowestX = controls.X_Min + 1, highestX = controls.X_Max - 1;
  const float highestY = controls.Y_Max - 1;
  for (VehicleMovement* v : vehicles_) {
    SceneObject& car = v->object();
    if (car.destroyed()) continue;
    Vec3 centre, half;
    BoxOf(car, centre, half);
    const float dz = centre.z - at.z;
    // Close alongside it is too late to see it again; it was judged while still ahead.
    if (dz < -(half.z + ownHalf.z) || dz > LookAhead) continue;
    if (dz > half.z + ownHalf.z + 2 && !Visible(centre)) continue;
    const float carSpeed = (car.transform().forward() * v->ForwardSpeed).z;
    const float closing = speed - carSpeed;
    const float gap = std::max(0.0f, dz - half.z - ownHalf.z);
    if (closing <= 0.1f && gap > 0) continue;
    const float t = gap / std::max(closing, 0.1f);
    if (t > kTrafficHorizon) continue;

    const float left = centre.x - half.x - ownHalf.x - kSideClearance;
    const float right = centre.x + half.x + ownHalf.x + kSideClearance;
    const float top = centre.y + half.y + ownHalf.y + kTopClearance;
    const bool planeIn = at.x > left && at.x < right;
    const bool targetIn = target_.x > left && target_.x < right;
    if (!(planeIn || targetIn) || (at.y >= top && target_.y >= top)) continue;
    if (!planeIn) {
      // Beside the lane: stay on this side of it until it has passed (or go over it).
      if (at.y >= top - 0.2f) {
        target_.y = std::max(target_.y, top);
      } else if (at.x <= left) {
        target_.x = std::min(target_.x, left - 0.1f);
      } else {
        target_.x = std::max(target_.x, right + 0.1f);
      }
      continue;
    }
    // In the lane: out by the nearer side the box allows, or over the top, whichever is quicker.
    bool goLeft = at.x - left < right - at.x;
    if (left - 0.15f < lowestX) goLeft = false;
    if (right + 0.15f > highestX) goLeft = true;
    const float sideways = goLeft ? at.x - left : right - at.x;
    const float lateralTime = sideways / std::max(lateralSpeed, 0.1f) + 0.1f;
    const float climbTime = std::max(0.0f, top - at.y) / kClimbRate + 0.3f;
    if (top <= highestY && climbTime < lateralTime) {
      target_.y = std::max(target_.y, top);
    } else {
      target_.x = goLeft ? left - 0.15f : right + 0.15f;
    }
  }
  target_.x = Clamp(target_.x, controls.X_Min + 0.3f, controls.X_Max - 0.3f);
  target_.y = Clamp(target_.y, controls.Y_Min + 0.1f, controls.Y_Max - 0.1f);
}

void Autopilot::Steer(Vec3 at, Vec3 velocity) {
  const float dx = target_.x - at.x;
  float h = std::fabs(dx) < 0.04f ? 0.0f : Clamp(dx * 2.5f, -1, 1);
  // Climb rate wanted from the height error, then the pitch input that moves towards it.
  const float dy = target_.y - at.y;
  const float wantedRate = Clamp(dy * 4.0f, -10, 10);
  float v = kClimb * Clamp((wantedRate - velocity.y) * 0.3f, -1, 1);
  if (std::fabs(dy) < 0.03f && std::fabs(velocity.y) < 0.2f) v = 0;
  SetAxes(h, v);
}

}  // namespace tinwing::game
