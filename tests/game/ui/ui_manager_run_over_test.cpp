// The UI manager when the player looks away and when the run is over: looking away pauses a
// running level as Escape does and leaves an ended one (or a menu) alone, Escape does nothing
// once the run has ended, and the level-complete panel holds the run against the best distance.
#include <gtest/gtest.h>

#include <string>

#include "game/core/constants.h"
#include "game/game_test_util.h"
#include "game/ui/audio_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_test_util.h"

namespace tinwing::game::test {
namespace {

void LoadHud(Harness& h, int buildIndex = 3) {
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", buildIndex)) << h.lastError();
  h.Step();
}

void LookAway(Harness& h) {
  h.input().SetFocusLost();
  h.Step();
}

void PressEscape(Harness& h) {
  h.input().SetKey(Key::Escape, true);
  h.Step();
  h.input().SetKey(Key::Escape, false);
  h.Step();
}

bool Shown(Harness& h, const char* name) { return h.FindAny(name)->activeSelf(); }

TEST(LookingAway, PausesARunningLevelAsEscapeDoesAndOnlyThePlayerResumes) {
  Harness h(FixtureOptions());
  LoadHud(h);
  auto mixer = WireMixer(AudioManager::Instance());
  LookAway(h);
  EXPECT_TRUE(Shown(h, "Pause"));
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
  EXPECT_EQ(mixer->currentSnapshot(), "Paused");
  // Looking away again (the window hidden after losing focus) keeps the pause.
  LookAway(h);
  h.Step(30);
  EXPECT_TRUE(Shown(h, "Pause"));
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
  PressEscape(h);
  EXPECT_FALSE(Shown(h, "Pause"));
  EXPECT_EQ(h.world().time().timeScale(), 1.0f);
  EXPECT_EQ(mixer->currentSnapshot(), "Unpaused");
}

TEST(LookingAway, AnEscapeInTheSameFrameDoesNotTakeThePauseBack) {
  Harness h(FixtureOptions());
  LoadHud(h);
  h.input().SetKey(Key::Escape, true);
  LookAway(h);
  h.input().SetKey(Key::Escape, false);
  EXPECT_TRUE(Shown(h, "Pause"));
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

TEST(LookingAway, APauseFromThePauseButtonStaysAsItIs) {
  Harness h(FixtureOptions());
  LoadHud(h);
  h.FindAny("Pause")->SetActive(true);  // the pause button's own list shows the panel
  UiManager::Instance().FncPauseGame(true);
  LookAway(h);
  EXPECT_TRUE(Shown(h, "Pause")) << "not toggled back off";
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

TEST(LookingAway, LeavesAnEndedLevelAndAMenuAlone) {
  struct Case {
    const char* what;
    int buildIndex;
    float secondsAfterEnd;  // < 0: the level has not ended
  } cases[] = {{"during the second before the panel", 3, 0.5f},
               {"on the level-complete panel", 3, 1.2f},
               {"in a menu", 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(FixtureOptions());
    LoadHud(h, c.buildIndex);
    if (c.secondsAfterEnd >= 0) {
      UiManager::Instance().FncLevelComplete(false);
      h.StepSeconds(c.secondsAfterEnd, 0.02f);
    }
    const float scale = h.world().time().timeScale();
    LookAway(h);
    EXPECT_FALSE(Shown(h, "Pause"));
    EXPECT_FALSE(Shown(h, "Quit"));
    EXPECT_EQ(h.world().time().timeScale(), scale);
  }
}

// With the airplane flying: the pause holds the battery where it was.
TEST(LookingAway, TheBatteryDoesNotRunDownWhilePaused) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 0);
  ASSERT_NE(pc, nullptr);
  const float start = pc->CurrentBatteryCharge();
  h.StepSeconds(1, 0.02f);
  ASSERT_LT(pc->CurrentBatteryCharge(), start) << "the battery runs down in flight";
  LookAway(h);
  const float charge = pc->CurrentBatteryCharge();
  const std::string shown = Label(h, "Charge");
  h.StepSeconds(3, 0.02f);
  EXPECT_EQ(pc->CurrentBatteryCharge(), charge);
  EXPECT_EQ(Label(h, "Charge"), shown);
  EXPECT_TRUE(Shown(h, "Pause"));
}

TEST(RunOver, EscapeDoesNothingOnceTheLevelHasEnded) {
  Harness h(FixtureOptions());
  LoadHud(h);
  UiManager::Instance().FncLevelComplete(false);
  h.StepSeconds(0.3f, 0.02f);
  PressEscape(h);  // in the second before the panel
  EXPECT_FALSE(Shown(h, "Pause"));
  EXPECT_EQ(h.world().time().timeScale(), 1.0f);
  h.StepSeconds(0.9f, 0.02f);
  ASSERT_TRUE(Shown(h, "LevelComplete"));
  for (int i = 0; i < 2; ++i) {  // a second Escape would have resumed behind the panel
    PressEscape(h);
    EXPECT_FALSE(Shown(h, "Pause"));
    EXPECT_TRUE(Shown(h, "LevelComplete"));
    EXPECT_EQ(h.world().time().timeScale(), 0.0f);
  }
}

// The pause button still works in the second before the panel; when the panel shows, the pause
// panel goes, so that its resume cannot run the world on behind the panel.
TEST(RunOver, APauseOpenedJustBeforeThePanelGivesWayToIt) {
  Harness h(FixtureOptions());
  LoadHud(h);
  UiManager& ui = UiManager::Instance();
  ui.FncLevelComplete(false);
  h.StepSeconds(0.5f, 0.02f);
  h.FindAny("Pause")->SetActive(true);
  ui.FncPauseGame(true);
  h.StepSeconds(2, 0.02f);
  EXPECT_FALSE(Shown(h, "LevelComplete")) << "game time stands still while paused";
  h.FindAny("Pause")->SetActive(false);
  ui.FncPauseGame(false);
  h.StepSeconds(0.6f, 0.02f);
  EXPECT_TRUE(Shown(h, "LevelComplete"));
  EXPECT_FALSE(Shown(h, "Pause"));
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

TEST(BestDistance, TheRunIsHeldAgainstTheStoredBest) {
  struct Case {
    const char* what;
    bool stored;
    int best;      // stored before the run
    int distance;  // of the run
    int shown;     // best shown and stored after it
    bool newBest;
  } cases[] = {
      {"first run on a fresh store", false, 0, 37, 37, true},
      {"a run that beats the best", true, 30, 31, 31, true},
      {"a run that equals it", true, 31, 31, 31, false},
      {"a shorter run", true, 120, 31, 120, false},
      {"a run of no distance on a fresh store", false, 0, 0, 0, false},
      {"a stored best below 0 counts as none", true, -9, 4, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(FixtureOptions());
    if (c.stored) h.store().SetInt(Prefs::BestDistance, c.best);
    LoadHud(h);
    UiManager& ui = UiManager::Instance();
    ui.FncDistanceCovered(c.distance);
    ui.FncLevelComplete(false);
    ui.FncLevelComplete(false);  // a second report of the same end counts once
    h.StepSeconds(1.1f, 0.02f);
    ASSERT_TRUE(Shown(h, "LevelComplete"));
    EXPECT_EQ(Label(h, "Best"), std::to_string(c.shown));
    EXPECT_EQ(Label(h, "Distance"), std::to_string(c.distance));
    EXPECT_EQ(Shown(h, "NewBest"), c.newBest);
    EXPECT_EQ(ui.newBest(), c.newBest);
    EXPECT_EQ(h.store().GetInt(Prefs::BestDistance), c.shown);
  }
}

TEST(BestDistance, TheDeleteAllShortcutClearsIt) {
  Harness h(FixtureOptions());
  h.store().SetInt(Prefs::BestDistance, 250);
  LoadHud(h);
  h.input().SetKey(Key::LeftControl, true);
  h.input().SetKey(Key::LeftShift, true);
  h.input().SetKey(Key::R, true);
  h.Step();
  EXPECT_EQ(h.store().GetInt(Prefs::BestDistance), 0);
}

// The hint says which way Up goes, by the stored choice.
TEST(SteeringHint, SaysWhichWayUpGoes) {
  for (int inverted : {0, 1}) {
    Harness h(FixtureOptions());
    h.store().SetInt(Prefs::InvertVertical, inverted);
    LoadHud(h);
    const std::string hint = Label(h, "Hint");
    EXPECT_NE(hint.find(inverted ? "Up: nose up" : "Up: nose down"), std::string::npos) << hint;
  }
}

// It names the arrows and WASD only while those are the keys that steer.
TEST(SteeringHint, NamesTheDefaultKeysOnlyWhileTheyAreInUse) {
  struct Case {
    const char* storedLeft;  // nullptr: none stored
    const char* keys;
  } cases[] = {{nullptr, "arrows / WASD"}, {"Left", "arrows / WASD"}, {"J", "your keys"}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    if (c.storedLeft) h.store().SetString("Key.Left", c.storedLeft);
    LoadHud(h);
    const std::string hint = Label(h, "Hint");
    EXPECT_NE(hint.find(c.keys), std::string::npos) << hint;
  }
}

}  // namespace
}  // namespace tinwing::game::test
