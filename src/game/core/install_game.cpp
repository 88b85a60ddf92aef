// Registers every game component and resource type with the engine, and the entry points that
// content may wire widget events to.
#include "engine/engine.h"
#include "engine/install.h"
#include "game/core/data_airplanes.h"
#include "game/core/delay.h"
#include "game/core/markers.h"
#include "game/core/sc_manager.h"
#include "game/flight/engine_sound.h"
#include "game/flight/player_controls_custom.h"
#include "game/ui/audio_manager.h"
#include "game/ui/ui_manager.h"
#include "game/world/register_world.h"
#include "platform/entry_points.h"

namespace tinwing {

namespace {

using namespace game;

void RegisterCore(TypeRegistry& r) {
  r.RegisterResource<DataAirplanes>();
  r.RegisterComponent<ScManager>();
  r.RegisterComponent<LevelInit>();
  r.RegisterComponent<Powers>();
  r.RegisterComponent<GameController>();
  r.RegisterComponent<ScoreCounter>();
  r.RegisterComponent<GameUiController>();
  r.RegisterComponent<GcMainMenu>();
  r.RegisterComponent<PickupCollector>();
  r.RegisterComponent<CustomClasses>();
  r.RegisterComponent<MyDebug>();
}

void RegisterFlight(TypeRegistry& r) {
  r.RegisterComponent<PlayerControlsCustom>();
  r.RegisterComponent<EngineSound>();
}

void RegisterUi(TypeRegistry& r) {
  r.RegisterComponent<UiManager>();
  r.RegisterComponent<AudioManager>();

  EntryPoints::Register<UiManager>(
      "FncPauseGame", EntryArgKind::Bool,
      [](UiManager& m, const EntryArgs& a) { m.FncPauseGame(a.AsBool()); });
  EntryPoints::Register<UiManager>(
      "FncIncreaseMoneyInBank", EntryArgKind::Int,
      [](UiManager& m, const EntryArgs& a) { m.FncIncreaseMoneyInBank(a.AsInt()); });
  EntryPoints::Register<UiManager>(
      "FncLevelComplete", EntryArgKind::Bool,
      [](UiManager& m, const EntryArgs& a) { m.FncLevelComplete(a.AsBool()); });
  // Wired to a slider: the level is the slider's new value.
  EntryPoints::Register<AudioManager>(
      "FncChangeMusicVolume", EntryArgKind::None,
      [](AudioManager& m, const EntryArgs& a) { m.FncChangeMusicVolume(a.value); });
  EntryPoints::Register<AudioManager>(
      "FncChangeSfxVolume", EntryArgKind::None,
      [](AudioManager& m, const EntryArgs& a) { m.FncChangeSfxVolume(a.value); });
  EntryPoints::Register<AudioManager>(
      "FncPauseMusic", EntryArgKind::Bool,
      [](AudioManager& m, const EntryArgs& a) { m.FncPauseMusic(a.AsBool()); });
  EntryPoints::Register<AudioManager>(
      "FncGamePaused", EntryArgKind::Bool,
      [](AudioManager& m, const EntryArgs& a) { m.FncGamePaused(a.AsBool()); });
}

}  // namespace

void InstallGame(Engine& engine) {
  TypeRegistry& registry = engine.registry();
  RegisterCore(registry);
  RegisterFlight(registry);
  RegisterUi(registry);
  game::RegisterWorldTypes(engine);
}

}  // namespace tinwing
