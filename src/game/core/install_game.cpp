// Registers every game component and resource type (their entry points come with their Describe),
// the world module's and the daily flight's per-scene callbacks, and the reading of the player's
// keys at scene start.
#include "game/core/daily_flight.h"
#include "game/core/data_airplanes.h"
#include "game/core/delay.h"
#include "game/core/key_bindings.h"
#include "game/core/markers.h"
#include "game/core/sc_manager.h"
#include "game/flight/register_flight.h"
#include "game/legacy/register_legacy.h"
#include "game/sceneflow/register_sceneflow.h"
#include "game/ui/audio_manager.h"
#include "game/ui/battery_bar.h"
#include "game/ui/button_handler.h"
#include "game/ui/button_name.h"
#include "game/ui/gc_select_level.h"
#include "game/ui/key_remap_dialog.h"
#include "game/ui/large_hud.h"
#include "game/ui/menu_focus.h"
#include "game/ui/mixer_level_label.h"
#include "game/ui/more_settings.h"
#include "game/ui/product_links.h"
#include "game/ui/shop_display.h"
#include "game/ui/ui_manager.h"
#include "game/world/register_world.h"
#include "platform/module.h"

namespace tinwing {

void InstallGame(ModuleRegistrar& r) {
  using namespace game;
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
  r.RegisterComponent<UiManager>();
  r.RegisterComponent<AudioManager>();
  r.RegisterComponent<BatteryBar>();
  RegisterFlightTypes(r);
  r.RegisterResource<ProductLinks>();
  r.RegisterComponent<GcSelectLevel>();
  r.RegisterComponent<ButtonName>();
  r.RegisterComponent<MenuFocus>();
  r.RegisterComponent<MixerLevelLabel>();
  r.RegisterComponent<ShopDisplay>();
  r.RegisterComponent<MoreSettings>();
  r.RegisterComponent<KeyRemapDialog>();
  r.RegisterComponent<LargeHud>();
  // Content names it "VarnoScripts.ButtonHandler".
  r.Module("VarnoScripts").RegisterComponent<VarnoScripts::ButtonHandler>();
  RegisterWorldTypes(r);
  RegisterSceneflowTypes(r);
  RegisterLegacyTypes(r);
  // The player's keys are read at every scene start, so a store changed elsewhere is followed.
  r.OnSceneLoaded([](World& world) { ApplyStoredKeys(world); });
  r.OnSceneLoaded(ReseedDailyCity);
}

}  // namespace tinwing
