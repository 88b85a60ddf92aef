#include "game/world/register_world.h"

#include <memory>

#include "engine/engine.h"
#include "engine/subsystem.h"
#include "game/core/constants.h"
#include "game/world/autopilot.h"
#include "game/world/clean_up.h"
#include "game/world/cosmetic_motion.h"
#include "game/world/environment_spawner.h"
#include "game/world/hud_helpers.h"
#include "game/world/pickup_item.h"
#include "game/world/pickup_spawner.h"
#include "game/world/vehicle_movement.h"
#include "game/world/vehicle_spawner.h"
#include "platform/entry_points.h"
#include "platform/launch_options.h"

namespace tinwing::game {

namespace {

// Gives every gameplay scene an autopilot once its objects exist, when the process was started
// with --autopilot. A scene that already holds one (tests, demos) keeps its own.
class AutopilotPlacer : public EngineSubsystem {
 public:
  explicit AutopilotPlacer(Engine& engine) : engine_(engine) {}
  void SceneLoaded() override {
    if (!GameLaunchOptions().autopilot) return;
    World& world = engine_.world();
    if (!Scenes::IsGameplay(world.scenes().activeBuildIndex())) return;
    if (world.FindComponent<Autopilot>() != nullptr) return;
    world.CreateObject(Autopilot::kTypeName).Add<Autopilot>();
  }

 private:
  Engine& engine_;
};

}  // namespace

void RegisterWorldTypes(Engine& engine) {
  TypeRegistry& r = engine.registry();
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
  r.RegisterComponent<BatteryBar>();
  r.RegisterComponent<KeepBehindPlayer>();
  r.RegisterComponent<HudButtons>();
  r.RegisterComponent<Autopilot>();
  EntryPoints::Register<HudButtons>("FncShowPause", EntryArgKind::None,
                                    [](HudButtons& b, const EntryArgs&) { b.FncShowPause(); });
  EntryPoints::Register<HudButtons>("FncResume", EntryArgKind::None,
                                    [](HudButtons& b, const EntryArgs&) { b.FncResume(); });
  EntryPoints::Register<HudButtons>("FncRestart", EntryArgKind::None,
                                    [](HudButtons& b, const EntryArgs&) { b.FncRestart(); });
  EntryPoints::Register<HudButtons>("FncMainMenu", EntryArgKind::None,
                                    [](HudButtons& b, const EntryArgs&) { b.FncMainMenu(); });
  engine.AddSubsystem(std::make_unique<AutopilotPlacer>(engine));
}

}  // namespace tinwing::game
