/*
 * Runs a timer that creates one vehicle each time a randomly drawn gap has passed. A frame of a
 * run draws a lane and advances the timer; when the gap is exceeded, the next gap is drawn, then
 * the template, and the copy is placed through the shared spawner helper. Outside a run the timer
 * stands still.
 */
#include "game/world/vehicle_spawner.h"

#include "game/world/world_common.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {
// Lane centres at +kLaneX (with the flight) and -kLaneX (against it).
constexpr float kLaneX = 2.5f;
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

// With the default bound of 4 the result is 1, 2 or 3.
int VehicleSpawner::TimeGap() { return world().random().Range(1, SpawnTimeDifference); }

void VehicleSpawner::OnStart() {
  // The name is set even on a holder that the content supplied, not only on a new one.
  HolderOf(world(), GosHolder, HolderName).object().SetName(HolderName);
}

void VehicleSpawner::OnFrame() {
  if (!LevelStarted()) return;
  // The lane is drawn every frame, due or not, so the draws stay in step with the frame count.
  const int lane = world().random().Range(1, 3);
  SpawnTimeGap += world().time().deltaTime();
  // The timer must pass the gap, not just reach it; the first gap is the field's initial 2
  // seconds.
  if (!(SpawnTimeGap > static_cast<float>(RandomTimeGap))) return;
  RandomTimeGap = TimeGap();
  SpawnTimeGap = 0;  // the overshoot is dropped
  // The draw from 1 up to, not including, 3 gives 1 or 2, and 2 means left.
  if (lane == kLeftLane)
    SpawnNewVehiclesLeft();
  else
    SpawnNewVehiclesRight();
}

void VehicleSpawner::SpawnNewVehiclesRight() { Spawn(kLaneX, 0); }

// The half turn points the vehicle's forward axis back at the airplane, and vehicles drive along
// that axis.
void VehicleSpawner::SpawnNewVehiclesLeft() { Spawn(-kLaneX, 180); }

void VehicleSpawner::Spawn(float laneX, float yaw) {
  const std::string& who = object().name();
  const int pick = world().random().Range(0, static_cast<int>(VehiclesToSpawn.size()));
  // The bounds test must come first, since it keeps the lookup after it from reading past the
  // list.
  if (pick >= static_cast<int>(VehiclesToSpawn.size()) ||
      !VehiclesToSpawn[static_cast<std::size_t>(pick)]) {
    LogWarningOnce("VehicleSpawner.VehiclesToSpawn." + who,
                   "VehicleSpawner on \"" + who +
                       "\": VehiclesToSpawn has no usable template; no vehicle is spawned");
    return;
  }
  CopyAheadOfPlayer(*this, player, GosHolder, HolderName,
                    *VehiclesToSpawn[static_cast<std::size_t>(pick)], {laneX, kRoadHeight, 0},
                    FromEuler({0, yaw, 0}));
}

}  // namespace tinwing::game
