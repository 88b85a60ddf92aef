/*
 * Runs a pickup's frame: find the airplane and its controls, pull the pickup if the magnet is
 * active, then test the range and collect. The pull comes before the test, so a pickup drawn into
 * range is collected in the same frame. Collecting sends the effect to the airplane's controls or
 * the UI manager and then destroys the object.
 */
#include "game/world/pickup_item.h"

#include "game/flight/player_controls_custom.h"
#include "game/ui/ui_manager.h"
#include "game/world/world_common.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {
// The magnet reaches pickups less than this far ahead of the airplane (world z), and any behind it.
constexpr float kMagnetReach = 20;
// Pull speed as a fraction of the airplane's forwardForce: ahead of it, and (faster) behind it.
constexpr float kPullAheadDivisor = 2.0f;
// At forwardForce 30 the pull is 30 / 1.5 = 20 units per second from behind, against 30 / 2 = 15
// from ahead.
constexpr float kPullBehindDivisor = 1.5f;
}  // namespace

void PickupItem::Describe(TypeBuilder<PickupItem>& b) {
  b.Field<&PickupItem::ItemType>("ItemType")
      .Field<&PickupItem::ItemValue>("ItemValue")
      .Field<&PickupItem::CoinCollectSound>("CoinCollectSound")
      .Field<&PickupItem::CanAttractByMagnet>("CanAttractByMagnet");
}

// The cached controls are reused only while they sit on the airplane passed in; a different
// airplane causes a fresh lookup. The result may be null, which OnFrame checks.
PlayerControlsCustom* PickupItem::Controls(Transform& airplane) {
  if (PlayerControlsCustom* alive = playerControlsCustomScript.get()) {
    if (&alive->object() == &airplane.object()) return alive;
  }
  playerControlsCustomScript = airplane.object().Get<PlayerControlsCustom>();
  return playerControlsCustomScript.get();
}

bool PickupItem::IsItemInCollectionRange() {
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) return false;
  const Vec3 a = airplane->position();
  const Vec3 p = myTransform().position();
  // With the airplane at 1.0, a pickup at 1.5 is within and one at 1.6 is not.
  auto within = [](float mine, float theirs) {
    return mine >= theirs - minDistToCollect && mine <= theirs + minDistToCollect;
  };
  return within(p.x, a.x) && within(p.y, a.y) && within(p.z, a.z);
}

void PickupItem::OnFrame() {
  // The destroyed() test keeps a pickup that has already been removed from applying its effect
  // again.
  if (!LevelStarted() || object().destroyed()) return;
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) return;
  PlayerControlsCustom* controls = Controls(*airplane);
  if (controls == nullptr) {
    LogWarningOnce("PickupItem.controls",
                   "PickupItem: the object tagged \"Player\" has no PlayerControlsCustom; pickups "
                   "stay where they are");
    return;
  }
  playerSpeed = controls->forwardForce;
  Attract(*airplane, controls->IsMagnetActive());
  if (IsItemInCollectionRange()) Collect(*controls);
}

void PickupItem::Attract(const Transform& airplane, bool magnetActive) {
  if (!CanAttractByMagnet || !magnetActive) return;
  Transform& self = myTransform();
  const Vec3 target = airplane.position();
  const Vec3 here = self.position();
  // The difference is signed: 19 units ahead is pulled, 20 is not, and a pickup behind gives a
  // negative value and passes at any distance.
  if (!(here.z - target.z < kMagnetReach)) return;
  if (Animation* spin = myAnimation()) spin->Stop();
  const Vec3 toward = target - here;
  // Facing the airplane first lets the z translation below carry the pickup towards it; a zero
  // offset has no direction, so the rotation is then left alone.
  if (toward.LengthSquared() > 0) self.SetRotation(LookRotation(toward));
  const float dt = world().time().deltaTime();
  // At exactly equal z neither branch runs, so the pickup is not moved in that frame.
  if (here.z > target.z)
    self.Translate({0, 0, playerSpeed / kPullAheadDivisor * dt}, true);
  else if (here.z < target.z)
    self.Translate({0, 0, playerSpeed / kPullBehindDivisor * dt}, true);
}

void PickupItem::Collect(PlayerControlsCustom& controls) {
  switch (ItemType) {
    case ItemTypes::Battery:
      controls.FncIncreaseCharge();
      break;
    case ItemTypes::CoinGold:
    case ItemTypes::CoinSilver:
      UiManager::Instance().FncCoinsCollected(ItemValue);
      break;
    case ItemTypes::Magnet:
      controls.FncPickedMagnet(static_cast<float>(ItemValue));
      break;
    case ItemTypes::Nitro:
      controls.FncPickedNitro(static_cast<float>(ItemValue));
      break;
    case ItemTypes::Shield:
      controls.FncPickedShield(static_cast<float>(ItemValue));
      break;
    default:
      break;  // None, Heart, Repair: vanish with their sound and change nothing
  }
  // The position is taken before Destroy, so the sound does not depend on the removed object.
  const Vec3 where = myTransform().position();
  world().Destroy(object());
  if (CoinCollectSound) PlayClipAtPoint(world(), CoinCollectSound, where);
}

}  // namespace tinwing::game
