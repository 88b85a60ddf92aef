// The UI service of a scene: the HUD counters (coins, distance, charge), the bank display, the
// level end with its delayed panel and pause, the pause and quit panels with Escape, and the
// shortcut that clears the preference store. Every reference it works with lives in `ClsUi`, set
// by the scene content; a bare instance (created by Instance()) has none and still works, showing
// nothing.
#pragma once

#include "game/core/class_go_enable_disable.h"
#include "game/core/generic_singleton.h"
#include "game/ui/class_ui.h"
#include "platform/routine.h"

namespace tinwing::game {

class UiManager : public GenericSingleton<UiManager> {
 public:
  static constexpr const char* kTypeName = "UiManager";

  ClassUi ClsUi;  // every UI reference of the scene

  // Hides every object of GosToHide, then shows GosToShow, then destroys GosToDestroy (removed at
  // the end of the frame), each in list order. Empty entries are skipped.
  void FncEnableDisableGos(const ClassGoEnableDisable& clsGos);
  // Counts `amt` coins into this run and into the stored bank at once; nothing while no level
  // runs. Refreshes the collected-coins labels (not the bank labels).
  void FncCoinsCollected(int amt);
  // Shows the distance `dis` (units of 5 world units); nothing while no level runs.
  void FncDistanceCovered(int dis);
  // Shows the battery charge `chg` (seconds of flight) by its integer part; nothing while no level
  // runs.
  void FncBatteryCharge(float chg);
  // Ends the level: one second of game time later the level-complete panel shows and the game
  // pauses. Passed and failed levels end the same way. Each call starts its own routine.
  void FncLevelComplete(bool isLvlPassed);
  // Changes the stored bank by `amount` (may be negative), refreshes the bank labels and hides
  // the not-enough-money panel.
  void FncIncreaseMoneyInBank(int amount);
  // Sets the time scale to 0 (paused) or 1, then switches the audio mixer's snapshot to match.
  // Touches no panel.
  void FncPauseGame(bool isGamePaused);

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
  // Shows `panel` when hidden (pausing) or hides it (resuming); `what` names it in warnings.
  void TogglePanelPause(const Ref<SceneObject>& panel, const char* what);
  Routine DelayPauseGame(bool isPaused);
  void CheckForShortkeys();
  void Quitting();
  bool LevelRunning() const;

  float tempMusicVol = 0;      // music level remembered while the music is switched off
  float tempSfxVol = 0;        // effects level remembered likewise
  int currentControlType = 0;  // settings choice not yet stored: 0 buttons, 1 tilt
  int coinsCollected = 0;      // coins of this scene's run
  int distanceCovered = 0;     // latest distance reported
  float batteryCharge = 0;     // latest charge reported
  int curPlayerId = 0;         // airplane whose ownership the shop shows
};

}  // namespace tinwing::game
