// Puts pickups ahead of the player's airplane while a run is in progress, on two timers: every
// few seconds a row of silver coins, gold coins or batteries, and every five or six seconds one
// power-up. Every pickup is created 200 units ahead of the airplane (world z) at a random lateral
// position (x -4..3) and height (y 2..3), as a child of one holder object. Nothing here removes
// pickups: they are collected or swept up by destroyer volumes.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::game {

class PickupSpawner : public Component {
 public:
  static constexpr const char* kTypeName = "PickupSpawner";

  Ref<SceneObject> CoinSilver;  // template of a silver coin; required
  Ref<SceneObject> CoinGold;    // template of a gold coin; required
  Ref<SceneObject> Battery;     // template of a battery; required
  std::vector<Ref<SceneObject>>
      PowerPickups;             // power-up templates, one picked per spawn; at least one
  int SpawnTimeDifference = 4;  // exclusive upper bound of the row gap (seconds); lower bound 3
  Ref<Transform> GosHolder;     // parent of every pickup; created before the first frame if empty
  std::string HolderName = "Holder";  // name given to the holder before the first frame

  // The next row gap: a whole number of seconds from 3 up to, not including, SpawnTimeDifference.
  int TimeGap();
  // The next power-up gap: 5 or 6 seconds.
  int TimeGapPower();
  // Creates one row from this frame's draws.
  void SpawnNewPickupItem();
  // Creates one power-up from this frame's draws.
  void SpawnPowerPickupItem();

  void OnStart() override;
  void OnFrame() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<PickupSpawner>& b);

 private:
  // Copies `original` at (randLength, randHeight, player z + 200 + zOffset) under the holder.
  void SpawnAt(const Ref<SceneObject>& original, float zOffset, const char* what);

  Ref<Transform> player;        // the airplane, found by its tag
  int randomTimeGap = 2;        // seconds the row timer must exceed
  int randomPowerTimeGap = 15;  // seconds the power timer must exceed
  float spawnTimeGap = 0;       // seconds since the last row
  float powerTimeGap = 0;       // seconds since the last power-up
  // Drawn afresh in every frame of a run, in this order; a spawn uses the frame's draws.
  int randHeight = 0;           // y of this frame's spawns, 2..3
  int randLength = 0;           // x of this frame's spawns, -4..3
  int randPickupItemId = 0;     // kind of row, 0..19
  int randPowerItemId = 0;      // index into PowerPickups
  int randObjectNumber = 0;     // silver row length minus one, 2..6
  int randBatteryObjectNo = 0;  // battery row length minus one, 0..3
  int randGoldObjectNo = 0;     // gold row length minus one, 0..1
};

}  // namespace tinwing::game
