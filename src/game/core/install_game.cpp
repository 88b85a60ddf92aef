// Registers every game component and resource type (their entry points come with their Describe),
// the daily flight's and the world module's per-scene callbacks.
#include "game/core/daily_flight.h"
#include "game/core/data_airplanes.h"
#include "game/core/delay.h"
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
#include "game/ui/menu_focus.h"
#include "game/ui/mixer_level_label.h"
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
  // Content names it "VarnoScripts.ButtonHandler".
  r.Module("VarnoScripts").RegisterComponent<VarnoScripts::ButtonHandler>();
  RegisterWorldTypes(r);
  RegisterSceneflowTypes(r);
  RegisterLegacyTypes(r);
  r.OnSceneLoaded(ReseedDailyCity);
}

}  // namespace tinwing
