// Traffic: while a run is in progress, a vehicle every one to three seconds, 200 units ahead of
// the airplane in one of two lanes. The right lane (x = 2.5) drives with the airplane, the left
// lane (x = -2.5) towards it. Vehicles are created under one holder object and live until a
// destroyer volume removes them.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::game {

class VehicleSpawner : public Component {
 public:
  static constexpr const char* kTypeName = "VehicleSpawner";

  std::vector<Ref<SceneObject>>
      VehiclesToSpawn;          // vehicle templates, one picked per spawn; at least one
  int SpawnTimeDifference = 4;  // exclusive upper bound of the gap (seconds); lower bound 1
  Ref<Transform> GosHolder;     // parent of every vehicle; created before the first frame if empty
  std::string HolderName = "Holder";  // name given to the holder before the first frame

  // The next gap: a whole number of seconds from 1 up to, not including, SpawnTimeDifference.
  int TimeGap();
  // One vehicle in the right lane (x 2.5, not turned) or the left lane (x -2.5, turned 180 degrees
  // about y), 200 units ahead of the airplane at height 0.13.
  void SpawnNewVehiclesRight();
  void SpawnNewVehiclesLeft();

  void OnStart() override;
  void OnFrame() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<VehicleSpawner>& b);

 private:
  void Spawn(float laneX, float yaw);

  Ref<Transform> player;   // the airplane, found by its tag
  int RandomTimeGap = 2;   // seconds the timer must exceed
  float SpawnTimeGap = 0;  // seconds since the last vehicle
};

}  // namespace tinwing::game
