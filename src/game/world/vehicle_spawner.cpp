#include "game/world/vehicle_spawner.h"

#include "game/world/world_common.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {
constexpr float kSpawnAhead = 200;  // world units ahead of the airplane
constexpr float kLaneX =
    2.5f;  // lane centres at +kLaneX (with the flight) and -kLaneX (against it)
constexpr float kRoadHeight = 0.13f;
constexpr int kLeftLane = 2;
}  // namespace

void VehicleSpawner::Describe(TypeBuilder<VehicleSpawner>& b) {
  b.Field<&VehicleSpawner::VehiclesToSpawn>("VehiclesToSpawn")
      .Field<&VehicleSpawner::SpawnTimeDifference>("SpawnTimeDifference")
      .Field<&VehicleSpawner::GosHolder>("GosHolder")
      .Field<&VehicleSpawner::HolderName>("HolderName");
}

std::string VehicleSpawner::CheckFields() const {
  if (VehiclesToSpawn.empty()) return "VehiclesToSpawn: must hold at least one vehicle template";
  for (std::size_t i = 0; i < VehiclesToSpawn.size(); ++i)
    if (!VehiclesToSpawn[i])
      return "VehiclesToSpawn: [" + std::to_string(i) + "] no template is set";
  return {};
}

int VehicleSpawner::TimeGap() { return world().random().Range(1, SpawnTimeDifference); }

void VehicleSpawner::OnStart() {
  if (!GosHolder) GosHolder = &world().CreateObject(HolderName).transform();
  GosHolder->object().SetName(HolderName);
}

void VehicleSpawner::OnFrame() {
  if (!LevelStarted()) return;
  // The lane is drawn every frame, due or not, so the draws stay in step with the frame count.
  const int lane = world().random().Range(1, 3);
  SpawnTimeGap += world().time().deltaTime();
  if (!(SpawnTimeGap > static_cast<float>(RandomTimeGap))) return;
  RandomTimeGap = TimeGap();
  SpawnTimeGap = 0;  // the overshoot is dropped
  if (lane == kLeftLane)
    SpawnNewVehiclesLeft();
  else
    SpawnNewVehiclesRight();
}

void VehicleSpawner::SpawnNewVehiclesRight() { Spawn(kLaneX, 0); }

void VehicleSpawner::SpawnNewVehiclesLeft() { Spawn(-kLaneX, 180); }

void VehicleSpawner::Spawn(float laneX, float yaw) {
  const std::string& who = object().name();
  const int pick = world().random().Range(0, static_cast<int>(VehiclesToSpawn.size()));
  if (pick >= static_cast<int>(VehiclesToSpawn.size()) ||
      !VehiclesToSpawn[static_cast<std::size_t>(pick)]) {
    LogWarningOnce("VehicleSpawner.VehiclesToSpawn." + who,
                   "VehicleSpawner on \"" + who +
                       "\": VehiclesToSpawn has no usable template; no vehicle is spawned");
    return;
  }
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) {
    LogWarningOnce(
        "VehicleSpawner.player." + who,
        "VehicleSpawner on \"" + who + "\": no object is tagged \"Player\"; no vehicle is spawned");
    return;
  }
  if (!GosHolder) GosHolder = &world().CreateObject(HolderName).transform();
  const Vec3 at(laneX, kRoadHeight, airplane->position().z + kSpawnAhead);
  world().Copy(*VehiclesToSpawn[static_cast<std::size_t>(pick)], at, FromEuler({0, yaw, 0}),
               GosHolder.get());
}

}  // namespace tinwing::game
