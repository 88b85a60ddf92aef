// A coin, battery or power-up in the corridor. Each frame of a run it is pulled towards the
// airplane while the airplane's magnet runs (if it may be), and it is collected once the airplane
// comes within half a unit of it on every axis: it applies its effect, plays its sound where it
// is and removes itself. Collection is a test of positions, not a physics contact.
#pragma once

#include <memory>

#include "game/core/me.h"
#include "platform/audio.h"
#include "platform/reflect.h"

namespace tinwing::game {

class PlayerControlsCustom;

class PickupItem : public Me {
 public:
  static constexpr const char* kTypeName = "PickupItem";

  // What a pickup is; the numbers are what content files may give instead of the names.
  enum class ItemTypes : int {
    None = 0,
    Battery = 1,
    CoinGold = 2,
    CoinSilver = 3,
    Heart = 4,
    Magnet = 5,
    Nitro = 6,
    Repair = 7,
    Shield = 8
  };

  ItemTypes ItemType = ItemTypes::None;
  // Coins for a coin; the level of a magnet, nitro or shield (its timer is level x 5 seconds);
  // not used by a battery.
  int ItemValue = 0;
  std::shared_ptr<AudioClip> CoinCollectSound;  // played where the pickup was collected; optional
  bool CanAttractByMagnet = false;              // the magnet pulls it in

  // True when the airplane lies within minDistToCollect of the pickup on each of x, y and z
  // (bounds included): a box test, not a distance.
  bool IsItemInCollectionRange();

  void OnFrame() override;

  static void Describe(TypeBuilder<PickupItem>& b);

 private:
  PlayerControlsCustom* Controls(Transform& airplane);
  void Attract(const Transform& airplane, bool magnetActive);
  void Collect(PlayerControlsCustom& controls);

  Ref<Transform> player;  // the airplane, found by its tag
  float playerSpeed = 0;  // the airplane's forwardForce, copied each frame
  Ref<PlayerControlsCustom> playerControlsCustomScript;
  static constexpr float minDistToCollect = 0.5f;  // half-size of the collection box (units)
};

}  // namespace tinwing::game

namespace tinwing {
template <>
struct EnumNames<game::PickupItem::ItemTypes> {
  static constexpr const char* names[] = {"None",   "Battery", "CoinGold", "CoinSilver", "Heart",
                                          "Magnet", "Nitro",   "Repair",   "Shield",     nullptr};
};
}  // namespace tinwing
