/*
 * Collider callbacks that destroy by tag: the two destroyers remove whatever object enters, while
 * the ring collector reacts to leaving and removes its own parent instead of the other object.
 */
#include "game/world/clean_up.h"

#include "game/core/constants.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game {

void VehicleDestroyer::OnTriggerEnter(Collider& other) {
  static constexpr const char* kRemoved[] = {Tags::Enemy, Tags::CoinSilver, Tags::CoinGold,
                                             Tags::Battery, Tags::PowerPickup};
  SceneObject& target = other.object();
  for (const char* tag : kRemoved) {
    if (target.CompareTag(tag)) {
      world().Destroy(target);
      return;
    }
  }
}

bool ItemDestroyer::CheckTag(std::string_view tag) const {
  // Whole strings are compared, so an entry "CoinGold" does not match the tag "Coin"; an empty
  // list falls through to false.
  for (const std::string& t : TargetTags)
    if (t == tag) return true;
  return false;
}

void ItemDestroyer::OnTriggerEnter(Collider& other) {
  SceneObject& target = other.object();
  if (CheckTag(target.tag())) world().Destroy(target);
}

void RingCollector::OnTriggerLeave(Collider& other) {
  // Traffic or pickups leaving the trigger must not take the ring away.
  if (!other.object().CompareTag(Tags::Player)) return;
  Transform* ring = transform().parent();
  if (ring == nullptr) {
    LogWarningOnce("RingCollector.parent." + object().name(),
                   "RingCollector on \"" + object().name() + "\" has no parent ring to remove");
    return;
  }
  world().Destroy(ring->object());
}

}  // namespace tinwing::game
