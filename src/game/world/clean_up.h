// Trigger volumes that remove what the airplane has left behind: traffic and pickups by a fixed
// list of tags, anything by a list given in content, and a ring once the airplane has flown out
// of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/physics.h"

namespace tinwing::game {

// Removes objects entering its trigger that are tagged "Enemy", "CoinSilver", "CoinGold",
// "Battery" or "PowerPickup"; any other tag (including "Coin") is left alone.
class VehicleDestroyer : public Component {
 public:
  static constexpr const char* kTypeName = "VehicleDestroyer";
  void OnTriggerEnter(Collider& other) override;
};

// Removes objects entering its trigger whose tag is in TargetTags.
class ItemDestroyer : public Component {
 public:
  static constexpr const char* kTypeName = "ItemDestroyer";

  std::vector<std::string> TargetTags;  // exact, case-sensitive tags; empty destroys nothing

  // True when `tag` equals an entry of TargetTags.
  bool CheckTag(std::string_view tag) const;
  void OnTriggerEnter(Collider& other) override;

  static void Describe(TypeBuilder<ItemDestroyer>& b) {
    b.Field<&ItemDestroyer::TargetTags>("TargetTags");
  }
};

// The trigger inside a ring: when the airplane (tagged "Player") leaves it, the ring (this
// object's parent) is removed. Entering does nothing.
class RingCollector : public Component {
 public:
  static constexpr const char* kTypeName = "RingCollector";
  void OnTriggerLeave(Collider& other) override;
};

}  // namespace tinwing::game
