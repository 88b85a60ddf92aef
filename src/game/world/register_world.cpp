/*
 * Hands the module registrar each world component type, then hooks one callback to scene loading.
 * The callback works per loaded scene: it passes three checks in turn (launch option, kind of
 * scene, an autopilot already there) and creates an object only when none of them stops it.
 * Nothing is kept between scenes, so each load decides afresh.
 */
#include "game/world/register_world.h"

#include "game/core/constants.h"
#include "game/world/autopilot.h"
#include "game/world/best_run_recorder.h"
#include "game/world/clean_up.h"
#include "game/world/cosmetic_motion.h"
#include "game/world/environment_spawner.h"
#include "game/world/ghost.h"
#include "game/world/keep_behind_player.h"
#include "game/world/look_switches.h"
#include "game/world/pickup_item.h"
#include "game/world/pickup_spawner.h"
#include "game/world/safe_look.h"
#include "game/world/soft_crash.h"
#include "game/world/vehicle_movement.h"
#include "game/world/vehicle_spawner.h"
#include "platform/module.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Gives every gameplay scene an autopilot once its objects exist, when the process was started
// with --autopilot. A scene that already holds one (tests, demos) keeps its own.
void PlaceAutopilot(World& world) {
  if (!world.launchOptions().autopilot) return;
  if (!Scenes::IsGameplay(world.scenes().activeBuildIndex())) return;
  // Without this check a scene that brings its own autopilot would end up with two of them.
  if (world.FindComponent<Autopilot>() != nullptr) return;
  world.CreateObject(Autopilot::kTypeName).Add<Autopilot>();
}

}  // namespace

void RegisterWorldTypes(ModuleRegistrar& r) {
  r.RegisterComponent<PickupSpawner>();
  r.RegisterComponent<PickupItem>();
  r.RegisterComponent<VehicleSpawner>();
  r.RegisterComponent<VehicleMovement>();
  r.RegisterComponent<VehicleDestroyer>();
  r.RegisterComponent<EnvironmentSpawner>();
  r.RegisterComponent<ItemDestroyer>();
  r.RegisterComponent<RingCollector>();
  r.RegisterComponent<AutoRotate>();
  r.RegisterComponent<UVRectMove>();
  r.RegisterComponent<KeepBehindPlayer>();
  r.RegisterComponent<Autopilot>();
  r.RegisterComponent<BestRunRecorder>();
  r.RegisterComponent<Ghost>();
  r.RegisterComponent<SafeColour>();
  r.RegisterComponent<SafeShape>();
  r.RegisterComponent<SoftCrash>();
  r.RegisterComponent<LookSwitches>();
  // Hooked for every scene, menus included; the callback itself turns away those that are not
  // gameplay scenes.
  r.OnSceneLoaded(PlaceAutopilot);
}

}  // namespace tinwing::game
