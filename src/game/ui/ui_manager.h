// The UI service of a scene: the HUD counters (coins, distance, charge), the bank display, the
// level end with its delayed panel and pause, the pause and quit panels with Escape, and the
// shortcut that clears the preference store. Every reference it works with lives in `ClsUi`, set
// by the scene content; a bare instance (created by Instance()) has none and still works, showing
// nothing.
//
// One class in four files by concern: this core (ui_manager.cpp), the button table
// (ui_manager_buttons.cpp), the settings screen (ui_manager_settings.cpp) and the airplane shop
// (ui_manager_shop.cpp).
#pragma once

#include "game/core/class_go_enable_disable.h"
#include "game/core/generic_singleton.h"
#include "game/ui/class_ui.h"
#include "platform/routine.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

class GcSelectLevel;

class UiManager : public GenericSingleton<UiManager> {
 public:
  static constexpr const char* kTypeName = "UiManager";

  ClassUi ClsUi;  // every UI reference of the scene

  // Hides every object of GosToHide, then shows GosToShow, then destroys GosToDestroy (removed at
  // the end of the frame), each in list order. Empty entries are skipped.
  void FncEnableDisableGos(const ClassGoEnableDisable& clsGos);
  // Counts `amt` coins into this run and into the stored bank at once; nothing while no level
  // runs. Refreshes the collected-coins labels and the bank labels (the HUD shows the bank during
  // a run, so it must never lag behind the stored bank).
  void FncCoinsCollected(int amt);
  // Shows the distance `dis` (units of 5 world units); nothing while no level runs.
  void FncDistanceCovered(int dis);
  // Shows the battery charge `chg` (seconds of flight) by its integer part; nothing while no level
  // runs.
  void FncBatteryCharge(float chg);
  // Ends the level: the run's distance is held against the stored best (beating it stores it),
  // in a daily flight its distance and coins against the day's bests too (each stored when
  // beaten, shown on the panel's daily line), and one second of game time later the level-complete
  // panel shows and the game pauses. Passed and failed levels end the same way. Each call starts
  // its own routine; only the first of a run counts towards the best.
  void FncLevelComplete(bool isLvlPassed);
  // Changes the stored bank by `amount` (may be negative), refreshes the bank labels and hides
  // the not-enough-money panel.
  void FncIncreaseMoneyInBank(int amount);
  // Sets the time scale to 0 (paused) or 1, then switches the audio mixer's snapshot to match.
  // Touches no panel.
  void FncPauseGame(bool isGamePaused);

  // The button table: runs the game action of the pressed button's object name (exact match).
  // A name outside the table, or no button, does nothing.
  void FncBtnPress(Transform* btn);
  // A level slider moved: "Sdr_Music" sets the music level, "Sdr_Sfx" the effects level, at once
  // and unstored. Any other slider changes nothing.
  void FncSdrInput(Slider* sdr);
  // Shows airplane `airplaneId`'s ownership: lock marks, buy button and price for one not owned,
  // and its three stat bars. An index outside the catalog is shown clamped.
  void FncCheckAirplaneOwnership(int airplaneId);
  // Buys catalog airplane `airplaneId` with the bank: not enough money opens the not-enough-money
  // panel and changes nothing; otherwise the price leaves the bank, the airplane is owned and the
  // shop's display (bank labels, lock marks, buy button, price, bars) shows it at once. Both
  // purchase paths (the buy button, GcSelectLevel.FncBuyPlayer) come here, so the bank is
  // written in one place.
  void FncBuyAirplane(int airplaneId);
  // Opens the not-enough-money panel and logs "FncDontHaveEnoughMoney()".
  void FncDontHaveEnoughMoney();
  // The scene's shop component (found once, again when gone); nullptr in a scene without one.
  GcSelectLevel* gcSelectPlayerScript();
  // The airplane whose ownership the display shows.
  int shownPlayerId() const { return curPlayerId; }
  // The settings choice not yet stored: 0 on-screen buttons, 1 tilt.
  int pickedControlType() const { return currentControlType; }
  // The up/down choice not yet stored: true when Up raises the nose.
  bool pickedInvertVertical() const { return currentInvertVertical; }
  // Whether this scene's run has ended (the level-complete routine started).
  bool levelEnded() const { return levelEnded_; }
  // Whether the run that ended beat the stored best distance.
  bool newBest() const { return newBest_; }

  void OnStart() override;
  void OnFrame() override;
  // Shows the preference store's notice while it cannot save.
  void OnGui() override;

  // Fields, and the entry points content wires buttons to.
  static void Describe(TypeBuilder<UiManager>& b);

 private:
  void LevelStart();
  void PauseGame();
  void ExitGame();
  // The player looked away (focus lost, window hidden, application in the background): a running
  // level pauses as by Escape; an ended level, a menu or a pause already shown stay as they are.
  // True when it paused.
  bool PauseWhenLookedAway();
  // Holds this run's distance against the stored best and fills the best labels and mark.
  void RecordBestDistance();
  // In a daily flight: holds this run's distance and coins against the day's stored bests and
  // fills the daily line; in any other run hides it.
  void RecordDailyFigures();
  // Shows `panel` when hidden (pausing) or hides it (resuming); `what` names it in warnings.
  void TogglePanelPause(const Ref<SceneObject>& panel, const char* what);
  Routine DelayPauseGame(bool isPaused);
  void CheckForShortkeys();
  void Quitting();
  bool LevelRunning() const;
  // Writes `bank` into every bank label.
  void ShowBank(int bank);

  // Settings (ui_manager_settings.cpp).
  void MusicSwitchOff();
  void MusicSwitchOn();
  void SfxSwitchOff();
  void SfxSwitchOn();
  void PickControlType(int type);
  void PickInvertVertical(bool inverted);
  // Marks the picked control type on the two choice buttons (0 buttons, otherwise tilt).
  void MarkControlType(int type);
  void SaveCurrentSettingsInPrefs();
  void ResetUiToLastSettings();
  void ResetUiToDefaultSettings();
  void ApplySettings(bool isApply);
  // Writes the settings defaults once per store (the "FirstGameRun" key); run at every start-up,
  // it does its work only on a fresh store.
  void FirstGameRun();
  // Hands the sliders' levels to the mixer (music, then effects).
  void ApplySliderLevels();

  // Shop (ui_manager_shop.cpp).
  bool IsPlayerAirplaneOwned(int airplaneId);
  void BuyPlayer();

  // Buttons (ui_manager_buttons.cpp).
  // Opens the configured link of a link button through the safe opener.
  void OpenLink(const std::string& buttonName);
  void QuitApplication();

  Ref<GcSelectLevel> _gcSelectPlayerScript;

  float tempMusicVol = 0;              // music level remembered while the music is switched off
  float tempSfxVol = 0;                // effects level remembered likewise
  int currentControlType = 0;          // settings choice not yet stored: 0 buttons, 1 tilt
  bool currentInvertVertical = false;  // settings choice not yet stored: Up raises the nose
  int coinsCollected = 0;              // coins of this scene's run
  int distanceCovered = 0;             // latest distance reported
  float batteryCharge = 0;             // latest charge reported
  int curPlayerId = 0;                 // airplane whose ownership the shop shows
  bool levelEnded_ = false;            // the run is over: Escape and looking away leave it alone
  bool newBest_ = false;               // the run that ended beat the stored best distance
};

}  // namespace tinwing::game
