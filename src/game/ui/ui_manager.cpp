#include "game/ui/ui_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "game/core/constants.h"
#include "game/core/daily_flight.h"
#include "game/core/data_airplanes.h"
#include "game/core/prefs.h"
#include "game/core/sc_manager.h"
#include "game/ui/audio_manager.h"
#include "game/ui/gc_select_level.h"
#include "game/ui/menu_focus.h"
#include "game/world/best_run_file.h"
#include "platform/gui.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {

void ShowNumber(const std::vector<Ref<Text>>& labels, int value) {
  if (labels.empty()) return;
  const std::string text = std::to_string(value);
  for (const Ref<Text>& label : labels)
    if (label) label->text = text;
}

// Integer part of a charge, toward zero; values that do not fit an int are held at its ends.
int WholePart(float value) {
  if (!std::isfinite(value)) return 0;
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

void SetActive(const Ref<SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// The steering hint says which way Up goes, since the two ways are both common, and names the
// default keys only while they are the ones in use.
std::string SteeringHintText(bool invertVertical, bool defaultKeys) {
  return std::string(invertVertical ? "Up: nose up" : "Up: nose down, like a flight stick") +
         (defaultKeys ? "  -  arrows / WASD / stick to steer" : "  -  your keys / stick to steer");
}

}  // namespace

void UiManager::Describe(TypeBuilder<UiManager>& b) {
  // Start-up writes the ownership key of the catalog's first airplane.
  b.Field<&UiManager::ClsUi>("ClsUi").UsesResource(DataAirplanes::kResourcePath);
  b.Entry("FncPauseGame", EntryArgKind::Bool,
          [](UiManager& m, const EntryArgs& a) { m.FncPauseGame(a.AsBool()); })
      .Entry("FncIncreaseMoneyInBank", EntryArgKind::Int,
             [](UiManager& m, const EntryArgs& a) { m.FncIncreaseMoneyInBank(a.AsInt()); })
      .Entry("FncLevelComplete", EntryArgKind::Bool,
             [](UiManager& m, const EntryArgs& a) { m.FncLevelComplete(a.AsBool()); })
      // Wired to the level sliders' value-changed event.
      .Entry("FncSdrInput", EntryArgKind::None,
             [](UiManager& m, const EntryArgs& a) { m.FncSdrInput(a.SenderAs<Slider>()); })
      .Entry("FncDontHaveEnoughMoney", EntryArgKind::None,
             [](UiManager& m, const EntryArgs&) { m.FncDontHaveEnoughMoney(); });
}

bool UiManager::LevelRunning() const { return ScManager::Instance().IsLevelStarted; }

void UiManager::FncEnableDisableGos(const ClassGoEnableDisable& clsGos) {
  for (const Ref<SceneObject>& o : clsGos.GosToHide)
    if (o) o->SetActive(false);
  for (const Ref<SceneObject>& o : clsGos.GosToShow)
    if (o) o->SetActive(true);
  for (const Ref<SceneObject>& o : clsGos.GosToDestroy)
    if (o) world().Destroy(*o);
}

void UiManager::OnStart() {
  PreferenceStore& store = world().store();
  // The main menu, the first scene of a launch with a UI manager, writes the settings defaults
  // once per store (the values missing keys read as anyway). Other scenes leave the store alone,
  // so a gameplay scene started directly keeps whatever is stored.
  // The menu ends daily flights: PLAY from there flies ordinary runs.
  if (world().scenes().activeBuildIndex() == Scenes::MainMenuBuildIndex) {
    FirstGameRun();
    EndDailyFlights(world());
  }
  // A slider keeps the value inside its own range and tells its listeners.
  if (ClsUi.Sliders.Music)
    ClsUi.Sliders.Music->SetValue(ReadStoredLevel(store, Prefs::SdrMusicVal));
  if (ClsUi.Sliders.Sfx) ClsUi.Sliders.Sfx->SetValue(ReadStoredLevel(store, Prefs::SdrSfxVal));
  FncIncreaseMoneyInBank(0);
  if (Scenes::IsGameplay(world().scenes().activeBuildIndex())) LevelStart();
  FncPauseGame(false);
  // The first catalog airplane is always owned.
  if (DataAirplanes* catalog = DataAirplanes::Instance()) {
    if (!catalog->Airplanes.empty())
      store.SetInt(OwnershipKey(catalog->Airplanes.front().Name), 1);
    else
      LogWarningOnce("UiManager.emptyCatalog",
                     "UiManager: the airplane catalog holds no airplanes; none is owned");
  }
}

void UiManager::LevelStart() {
  // The flag comes first: the counters below ignore reports while it is false.
  ScManager::Instance().IsLevelStarted = true;
  world().runStats().levelEnded = false;
  FncCoinsCollected(0);
  FncDistanceCovered(0);
  FncBatteryCharge(100);
  const bool tilt = ReadControlType(world().store()) != Values::ControlTypeButtons;
  SetActive(ClsUi.ControlTypes.Buttons, !tilt);
  SetActive(ClsUi.ControlTypes.Accelerometer, tilt);
  if (ClsUi.Texts.SteeringHint)
    ClsUi.Texts.SteeringHint->text = SteeringHintText(
        ReadInvertVertical(world().store()), world().input().keyMap() == KeyMap::Defaults());
}

void UiManager::FncCoinsCollected(int amt) {
  if (!LevelRunning()) return;
  coinsCollected = SaturatingAdd(coinsCollected, amt);
  const int bank = AddToStoredBank(world().store(), amt);
  RunStats& stats = world().runStats();
  stats.coins = SaturatingAdd(stats.coins, amt);
  stats.bank = bank;
  ShowNumber(ClsUi.Texts.MoneyCollected, coinsCollected);
  ShowBank(bank);
}

void UiManager::FncDistanceCovered(int dis) {
  if (!LevelRunning()) return;
  distanceCovered = dis;
  world().runStats().distance = static_cast<float>(dis);
  ShowNumber(ClsUi.Texts.DistanceCovered, distanceCovered);
}

void UiManager::FncBatteryCharge(float chg) {
  if (!LevelRunning()) return;
  batteryCharge = chg;
  ShowNumber(ClsUi.Texts.BatteryChargeAmount, WholePart(batteryCharge));
}

void UiManager::FncLevelComplete(bool /*isLvlPassed*/) {
  if (!levelEnded_) {
    levelEnded_ = true;
    RecordBestDistance();
    RecordDailyFigures();
  }
  StartRoutine(DelayPauseGame(true));
}

void UiManager::RecordBestDistance() {
  PreferenceStore& store = world().store();
  int best = ReadBestDistance(store);
  newBest_ = distanceCovered > best;
  if (newBest_) {
    best = distanceCovered;
    store.SetInt(Prefs::BestDistance, best);
  }
  ShowNumber(ClsUi.Texts.BestDistance, best);
  if (ClsUi.Texts.NewBest) ClsUi.Texts.NewBest->object().SetActive(newBest_);
}

void UiManager::RecordDailyFigures() {
  const bool daily = InDailyFlight(world());
  if (ClsUi.Texts.DailyFigures) ClsUi.Texts.DailyFigures->object().SetActive(daily);
  if (!daily) return;
  PreferenceStore& store = world().store();
  const CalendarDate& day = world().launchOptions().today;
  const int best =
      RecordDailyBest(store, DailyKey(Prefs::DailyBestPrefix, day), std::max(distanceCovered, 0));
  const int coins =
      RecordDailyBest(store, DailyKey(Prefs::DailyCoinsPrefix, day), std::max(coinsCollected, 0));
  if (ClsUi.Texts.DailyFigures)
    ClsUi.Texts.DailyFigures->text = "DAILY " + CalendarDateText(day) + "  BEST " +
                                     std::to_string(best) + " m  COINS " + std::to_string(coins);
}

Routine UiManager::DelayPauseGame(bool isPaused) {
  co_await WaitSeconds{1.0f};
  // The level-complete panel shows the bank with this run's coins (they went in as collected).
  ShowBank(world().store().GetInt(Prefs::MoneyInBank));
  // A pause opened during the last second goes: its resume would run the world behind the panel.
  SetActive(ClsUi.Panels.Pause, false);
  if (ClsUi.Panels.LevelComplete)
    ClsUi.Panels.LevelComplete->SetActive(true);
  else
    LogWarningOnce(
        "UiManager.LevelComplete",
        "UiManager: ClsUi.Panels.LevelComplete is not set; the run ends without its panel");
  world().store().AtSafePoint(SafePoint::LevelEnd);
  FncPauseGame(isPaused);
}

void UiManager::FncIncreaseMoneyInBank(int amount) {
  const int bank = AddToStoredBank(world().store(), amount);
  world().runStats().bank = bank;
  ShowBank(bank);
  SetActive(ClsUi.Panels.BuyPlayer, false);
}

void UiManager::ShowBank(int bank) { ShowNumber(ClsUi.Texts.MoneyInBank, bank); }

void UiManager::FncPauseGame(bool isGamePaused) {
  // The time scale is set first: the audio side also reads a time scale of 0 as paused.
  world().time().SetTimeScale(isGamePaused ? 0.0f : 1.0f);
  // The screen stays awake through a running level; menus and the pause let it sleep.
  world().screen().SetSleepTimeout(!isGamePaused && LevelRunning() ? kSleepNever
                                                                   : kSleepSystemSetting);
  AudioManager::Instance().FncGamePaused(isGamePaused);
  if (isGamePaused) world().store().AtSafePoint(SafePoint::Pause);
}

void UiManager::TogglePanelPause(const Ref<SceneObject>& panel, const char* what) {
  bool show;
  if (panel) {
    show = !panel->activeInHierarchy();
    panel->SetActive(show);
  } else {
    // Without the panel the pause still toggles, by the time scale.
    LogWarningOnce(std::string("UiManager.") + what,
                   std::string("UiManager: ClsUi.Panels.") + what +
                       " is not set; toggling the pause without it");
    show = world().time().timeScale() != 0.0f;
  }
  FncPauseGame(show);
}

void UiManager::PauseGame() { TogglePanelPause(ClsUi.Panels.Pause, "Pause"); }

void UiManager::ExitGame() { TogglePanelPause(ClsUi.Panels.Quit, "Quit"); }

bool UiManager::PauseWhenLookedAway() {
  if (!world().input().focusLost()) return false;
  if (!Scenes::IsGameplay(world().scenes().activeBuildIndex())) return false;
  if (levelEnded_ || !LevelRunning()) return false;
  if (ClsUi.Panels.Pause ? ClsUi.Panels.Pause->activeInHierarchy()
                         : world().time().timeScale() == 0.0f)
    return false;  // already paused: only the player resumes
  PauseGame();
  return true;
}

void UiManager::OnFrame() {
  CheckForShortkeys();
  // An Escape in the frame the player looked away would take the new pause straight back.
  if (PauseWhenLookedAway()) return;
  Quitting();
}

void UiManager::OnGui() {
  // The store's one notice when it cannot save: shown as long as that lasts, over the HUD.
  const std::string problem = world().store().saveProblem();
  if (problem.empty()) return;
  const float width = static_cast<float>(world().screen().width());
  GuiLabel(world(), UiRect{16, 16, std::max(0.0f, width - 32), 32},
           "Progress cannot be saved: " + problem +
               ". Your coins are kept while the game runs and saved when it can.",
           20, Color(1.0f, 0.85f, 0.2f));
}

void UiManager::CheckForShortkeys() {
  const Input& in = world().input();
  // Nothing else happens: no label is refreshed and no default is written back.
  if (in.GetKey(Key::LeftControl) && in.GetKey(Key::LeftShift) && in.GetKeyDown(Key::R)) {
    world().store().DeleteAll();
    // The best run's path goes with the best distance it belongs to.
    world().dataFiles().Remove(kBestRunFileName);
  }
}

void UiManager::Quitting() {
  const Input& in = world().input();
  const bool gameplay = Scenes::IsGameplay(world().scenes().activeBuildIndex());
  // Escape goes back everywhere; in a run the pause keys (Escape unless the player chose others)
  // pause and, with the pause panel shown, resume.
  const bool back = in.GetKeyDown(Key::Escape);
  const bool pause = gameplay && in.GetActionDown(KeyAction::Pause);
  if (!back && !pause) return;
  // Once the run is over the level-complete panel's own buttons lead on; a pause would only
  // open behind it, and a second Escape would run the world on behind "RUN OVER".
  if (gameplay && levelEnded_) return;
  // A shown menu panel with a back button takes Escape first (settings: cancel, quit: no).
  if (MenuFocus* focus = world().FindComponent<MenuFocus>(); focus != nullptr && focus->Back())
    return;
  if (!gameplay)
    ExitGame();
  else if (pause)
    PauseGame();
}

}  // namespace tinwing::game
