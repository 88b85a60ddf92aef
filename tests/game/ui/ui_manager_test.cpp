// The UI manager and the audio manager: HUD counters and labels, the bank, the level end, pause
// with Escape and the mixer snapshots, the control set shown, and the delete-all shortcut.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "game/core/constants.h"
#include "game/game_test_util.h"
#include "game/ui/audio_manager.h"
#include "game/ui/ui_test_util.h"
#include "game/world/best_run_file.h"
#include "platform/log.h"

namespace tinwing::game::test {
namespace {

// A scene with the HUD and no airplane, as build index `buildIndex`.
void LoadHud(Harness& h, int buildIndex = 3) {
  // A failed ASSERT here returns from LoadHud only, so the calling test carries on with whatever
  // was loaded. The step after the load gives the scene one frame before a test reads its labels.
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", buildIndex)) << h.lastError();
  h.Step();
}

// Keys in `held` go down before `pressed`, so all of them are down during the single step. The
// release is not followed by a step of its own. Two calls in a row with the same key therefore put
// an up and a down between two frames, and the toggle tests need that to count as a fresh press.
void Press(Harness& h, std::initializer_list<Key> held, Key pressed) {
  for (Key k : held) h.input().SetKey(k, true);
  h.input().SetKey(pressed, true);
  h.Step();
  h.input().SetKey(pressed, false);
  for (Key k : held) h.input().SetKey(k, false);
}

// Nothing has been reported yet when the labels are read, so these are the values the UI manager
// writes itself when a gameplay scene starts. The charge starts at 100 while the other counters
// start at 0.
TEST(UiManagerHud, GameplayStartShowsZeroCoinsZeroDistanceFullCharge) {
  Harness h(FixtureOptions());
  LoadHud(h);
  EXPECT_TRUE(ScManager::Instance().IsLevelStarted);
  EXPECT_EQ(Label(h, "Coins"), "0");
  EXPECT_EQ(Label(h, "Coins2"), "0");
  EXPECT_EQ(Label(h, "Distance"), "0");
  EXPECT_EQ(Label(h, "Charge"), "100");
  EXPECT_EQ(Label(h, "Bank"), "0");
  EXPECT_FALSE(h.FindAny("BuyPlayer")->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 1.0f);
}

// Build index 2 is a menu, so no level counts as started. The labels still read "-", not "0",
// which shows that neither the start nor a report wrote to them. The five coins must not reach the
// stored bank either.
TEST(UiManagerHud, MenuSceneIgnoresEveryReport) {
  Harness h(FixtureOptions());
  LoadHud(h, 2);
  UiManager& ui = UiManager::Instance();
  ui.FncCoinsCollected(5);
  ui.FncDistanceCovered(12);
  ui.FncBatteryCharge(40);
  h.Step();
  EXPECT_FALSE(ScManager::Instance().IsLevelStarted);
  EXPECT_EQ(Label(h, "Coins"), "-");
  EXPECT_EQ(Label(h, "Distance"), "-");
  EXPECT_EQ(Label(h, "Charge"), "-");
  EXPECT_EQ(h.store().GetInt(Prefs::MoneyInBank), 0);
}

// The fraction is cut, not rounded: 99.99 gives 99, and -3.7 gives -3 where rounding down would
// give -4. Converting NaN or 1e20 straight to int is undefined in C++, so these rows pin the
// results 0 and INT_MAX.
TEST(UiManagerHud, ChargeShowsItsIntegerPartTowardZero) {
  struct Case {
    float charge;
    const char* shown;
  } cases[] = {{99.99f, "99"},       {0.5f, "0"},   {12.9f, "12"},
               {100, "100"},         {-3.7f, "-3"}, {std::numeric_limits<float>::quiet_NaN(), "0"},
               {1e20f, "2147483647"}};
  Harness h(FixtureOptions());
  LoadHud(h);
  for (const Case& c : cases) {
    // No step runs between the report and the check, so the report itself has to write the label.
    UiManager::Instance().FncBatteryCharge(c.charge);
    EXPECT_EQ(Label(h, "Charge"), c.shown) << c.charge;
  }
}

TEST(UiManagerHud, CoinsReachTheStoredBankAndItsLabelsAtOnce) {
  Harness h(FixtureOptions());
  // Stored before the scene loads, because the Bank label must already show 20 after the first
  // frame.
  h.store().SetInt(Prefs::MoneyInBank, 20);
  LoadHud(h);
  EXPECT_EQ(Label(h, "Bank"), "20");
  UiManager& ui = UiManager::Instance();
  // The run's coin count is compared as a difference, so the test does not depend on the value it
  // starts from.
  const int coinsBefore = h.world().runStats().coins;
  ui.FncCoinsCollected(5);
  EXPECT_EQ(h.store().GetInt(Prefs::MoneyInBank), 25);
  EXPECT_EQ(Label(h, "Coins"), "5");
  EXPECT_EQ(Label(h, "Coins2"), "5");
  EXPECT_EQ(Label(h, "Bank"), "25") << "the HUD's bank follows every coin";
  EXPECT_EQ(h.world().runStats().coins, coinsBefore + 5);
  EXPECT_EQ(h.world().runStats().bank, 25);

  // The object starts inactive, so it is switched on first. Otherwise the last check would pass
  // even if the bank change did not hide it. The bank goes from 25 to 25 - 30 = -5.
  h.FindAny("BuyPlayer")->SetActive(true);
  ui.FncIncreaseMoneyInBank(-30);  // no lower limit here; the shop checks before it spends
  EXPECT_EQ(h.store().GetInt(Prefs::MoneyInBank), -5);
  EXPECT_EQ(Label(h, "Bank"), "-5");
  EXPECT_FALSE(h.FindAny("BuyPlayer")->activeSelf());
}

TEST(UiManagerHud, BankNearTheIntLimitSaturatesInsteadOfWrapping) {
  Harness h(FixtureOptions());
  // Only 2 more coins fit, so adding 5 would pass the limit by 3. Signed overflow is undefined in
  // C++, so the sum has to be limited before it is stored as an int.
  h.store().SetInt(Prefs::MoneyInBank, INT_MAX - 2);
  LoadHud(h);
  UiManager::Instance().FncCoinsCollected(5);
  EXPECT_EQ(h.store().GetInt(Prefs::MoneyInBank), INT_MAX);
}

TEST(UiManagerHud, BankAtTheLowerIntLimitIsHeldThere) {
  struct Case {
    int stored, amount, expected;
  };
  // The first four rows go below the range and stay at INT_MIN, for example INT_MIN + 2 - 5. The
  // last two start at the limit but have sums that fit, INT_MIN + INT_MAX being -1, so they must
  // come out exact.
  const Case cases[] = {
      {INT_MIN, -1, INT_MIN},      {INT_MIN + 2, -5, INT_MIN}, {-5, INT_MIN, INT_MIN},
      {INT_MIN, INT_MIN, INT_MIN}, {INT_MIN, 1, INT_MIN + 1},  {INT_MIN, INT_MAX, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.amount));
    Harness h(FixtureOptions());
    h.store().SetInt(Prefs::MoneyInBank, c.stored);
    LoadHud(h);
    UiManager::Instance().FncIncreaseMoneyInBank(c.amount);
    EXPECT_EQ(h.store().GetInt(Prefs::MoneyInBank), c.expected);
    EXPECT_EQ(Label(h, "Bank"), std::to_string(c.expected));
  }
}

// Only a stored 1 selects tilt. Numbers outside the known choices, here 7 and -1, fall back to the
// buttons, and exactly one of the two sets is active in each case.
TEST(UiManagerHud, StoredControlTypeChoosesTheControlSet) {
  struct Case {
    int stored;
    bool buttons;
  } cases[] = {{0, true}, {1, false}, {7, true}, {-1, true}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    h.store().SetInt(Prefs::ControlType, c.stored);
    LoadHud(h);
    EXPECT_EQ(h.FindAny("ButtonControls")->activeSelf(), c.buttons) << c.stored;
    EXPECT_EQ(h.FindAny("TiltControls")->activeSelf(), !c.buttons) << c.stored;
  }
}

// The two waits add up to 0.95 + 0.1 = 1.05 seconds, so the checks lie just before and just after
// the one second delay. Until it has passed, the mixer must stay on its unpaused snapshot.
TEST(UiManagerLevelEnd, EitherResultShowsThePanelAfterOneSecondAndPauses) {
  for (bool passed : {true, false}) {
    Harness h(FixtureOptions());
    LoadHud(h);
    AudioManager& am = AudioManager::Instance();
    auto mixer = WireMixer(am);
    UiManager::Instance().FncLevelComplete(passed);
    UiManager::Instance().FncLevelComplete(passed);  // two routines, the same end state
    h.StepSeconds(0.95f, 0.02f);
    EXPECT_FALSE(h.FindAny("LevelComplete")->activeSelf());
    EXPECT_EQ(mixer->currentSnapshot(), "Unpaused");
    h.StepSeconds(0.1f, 0.02f);
    EXPECT_TRUE(h.FindAny("LevelComplete")->activeSelf());
    EXPECT_EQ(h.world().time().timeScale(), 0.0f);
    EXPECT_EQ(mixer->currentSnapshot(), "Paused");
    // The level end stops time without going through the pause panel, so that panel must not
    // appear along with the result.
    EXPECT_FALSE(h.FindAny("Pause")->activeSelf());
  }
}

// The build index decides which panel Escape works on: 3 is a gameplay scene and 1 a menu. Panel,
// time scale and mixer snapshot have to change together, and a second press must undo all three.
TEST(UiManagerPause, EscapeTogglesThePausePanelInGameplayAndTheQuitPanelInMenus) {
  struct Case {
    int buildIndex;
    const char* panel;
  } cases[] = {{3, "Pause"}, {1, "Quit"}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    LoadHud(h, c.buildIndex);
    auto mixer = WireMixer(AudioManager::Instance());
    Press(h, {}, Key::Escape);
    EXPECT_TRUE(h.FindAny(c.panel)->activeSelf()) << c.panel;
    EXPECT_EQ(h.world().time().timeScale(), 0.0f);
    EXPECT_EQ(mixer->currentSnapshot(), "Paused");
    Press(h, {}, Key::Escape);
    EXPECT_FALSE(h.FindAny(c.panel)->activeSelf()) << c.panel;
    EXPECT_EQ(h.world().time().timeScale(), 1.0f);
    EXPECT_EQ(mixer->currentSnapshot(), "Unpaused");
  }
}

TEST(UiManagerPause, ThePlayersPauseKeysPauseARunAndEscapeStaysTheMenusBackKey) {
  struct Case {
    const char* pause;   // stored "Key.Pause"
    const char* pause2;  // stored "Key.Pause2"
    int buildIndex;
    Key key;
    const char* panel;  // the panel the key toggles; nullptr: none
  } cases[] = {
      {"P", "None", 3, Key::P, "Pause"},
      {"P", "None", 3, Key::Escape, nullptr},  // Escape is no pause key now
      {"Escape", "P", 3, Key::Escape, "Pause"},
      {"Escape", "P", 3, Key::P, "Pause"},
      {"P", "None", 1, Key::Escape, "Quit"},  // in a menu Escape still goes back
      {"P", "None", 1, Key::P, nullptr},
  };
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    // The key names are stored before the scene loads, so they are in place when the UI manager
    // starts.
    h.store().SetString("Key.Pause", c.pause);
    h.store().SetString("Key.Pause2", c.pause2);
    LoadHud(h, c.buildIndex);
    const std::string what = std::string(c.pause) + "/" + c.pause2 + " " + KeyName(c.key) +
                             " in scene " + std::to_string(c.buildIndex);
    Press(h, {}, c.key);
    // In rows without a panel the key must leave the time scale at 1. There is nothing to take
    // back in those rows, so the loop skips the second press.
    EXPECT_EQ(h.world().time().timeScale(), c.panel ? 0.0f : 1.0f) << what;
    if (c.panel == nullptr) continue;
    EXPECT_TRUE(h.FindAny(c.panel)->activeSelf()) << what;
    Press(h, {}, c.key);  // the same key takes the panel back
    EXPECT_FALSE(h.FindAny(c.panel)->activeSelf()) << what;
    EXPECT_EQ(h.world().time().timeScale(), 1.0f) << what;
  }
}

// The panel's own flag is on but its holder is off, so the player sees nothing. Escape must then
// pause. A toggle that looked only at the panel's own flag would take it as open, switch it off
// and leave the time scale at 1.
TEST(UiManagerPause, APanelUnderAnInactiveParentCountsAsHidden) {
  Harness h(FixtureOptions());
  LoadHud(h);
  h.FindAny("Pause")->SetActive(true);
  h.FindAny("PauseHolder")->SetActive(false);
  Press(h, {}, Key::Escape);
  EXPECT_TRUE(h.FindAny("Pause")->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

TEST(UiManagerPause, BareManagerStillPausesWithoutItsPanels) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": []})", "Bare", 3));
  // The scene text holds no objects, so this call is what has to provide the manager. The
  // reference it returns is not needed here.
  UiManager::Instance();
  h.Step();
  Press(h, {}, Key::Escape);
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
  Press(h, {}, Key::Escape);
  EXPECT_EQ(h.world().time().timeScale(), 1.0f);
  UiManager::Instance().FncLevelComplete(false);
  // 1.1 seconds is past the level end's delay of one second. Time must stop even though there is
  // no result panel to show.
  h.StepSeconds(1.1f, 0.02f);
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

TEST(UiManagerShortcuts, ControlShiftRDeletesEveryKeyAndNothingLessDoes) {
  Harness h(FixtureOptions());
  PreferenceStore& store = h.store();
  store.SetInt(Prefs::MoneyInBank, 500);
  LoadHud(h, 1);
  // These are set after the load because a first start in the main menu writes defaults, among
  // them the control type and the music level, which would replace values stored earlier.
  store.SetInt(Prefs::PlayerId, 2);
  store.SetInt("RobinOn", 1);
  store.SetFloat(Prefs::SdrMusicVal, -20);
  store.SetInt(Prefs::ControlType, 1);

  // Three near misses come first: Control alone, Shift alone, and the right-hand pair of both. The
  // bank of 500 still being there shows that none of them set off the deletion.
  Press(h, {Key::LeftControl}, Key::R);
  Press(h, {Key::LeftShift}, Key::R);
  Press(h, {Key::RightControl, Key::RightShift}, Key::R);
  EXPECT_EQ(store.GetInt(Prefs::MoneyInBank), 500);

  ASSERT_TRUE(h.world().dataFiles().Replace(kBestRunFileName, "a stored path"));
  const int infoLinesBefore = LogCount(LogLevel::Info);
  Press(h, {Key::LeftControl, Key::LeftShift}, Key::R);
  EXPECT_EQ(LogCount(LogLevel::Info), infoLinesBefore);  // a silent action
  // "SparrowOn" is not set by this test. The UI manager writes it at its start, so its absence
  // shows that keys written by the game go as well.
  for (const char* key : {Prefs::MoneyInBank, Prefs::PlayerId, "RobinOn", "SparrowOn",
                          Prefs::SdrMusicVal, Prefs::ControlType})
    EXPECT_FALSE(store.HasKey(key)) << key;
  // The best run's path goes with the best distance.
  std::string bytes, error;
  EXPECT_EQ(h.world().dataFiles().Read(kBestRunFileName, 100, bytes, error), DataFileRead::Missing);
  EXPECT_EQ(Label(h, "Bank"), "500");  // nothing is refreshed

  // The next UI manager writes the first airplane's ownership and the bank again.
  LoadHud(h, 1);
  EXPECT_EQ(store.GetInt("SparrowOn"), 1);
  EXPECT_TRUE(store.HasKey(Prefs::MoneyInBank));
}

TEST(AudioManagerSnapshots, OKeyTogglesTheAudioPauseButCannotUnpauseAPausedGame) {
  Harness h(FixtureOptions());
  LoadHud(h);
  AudioManager& am = AudioManager::Instance();
  auto mixer = WireMixer(am);
  Press(h, {}, Key::O);
  EXPECT_EQ(mixer->currentSnapshot(), "Paused");
  Press(h, {}, Key::O);
  EXPECT_EQ(mixer->currentSnapshot(), "Unpaused");

  // The game's pause sets the time scale to 0. Two presses of O bring the audio toggle back to
  // where it was, yet the snapshot must stay paused for as long as time stands still.
  UiManager::Instance().FncPauseGame(true);
  Press(h, {}, Key::O);
  Press(h, {}, Key::O);
  EXPECT_EQ(mixer->currentSnapshot(), "Paused");
  am.FncGamePaused(false);  // time scale 0 still counts as paused
  EXPECT_EQ(mixer->currentSnapshot(), "Paused");
  UiManager::Instance().FncPauseGame(false);
  EXPECT_EQ(mixer->currentSnapshot(), "Unpaused");
}

TEST(AudioManagerLevels, LevelsGoToTheMixerUnchangedAndUnknownOnesAreIgnored) {
  Harness h(FixtureOptions());
  LoadHud(h);
  AudioManager& am = AudioManager::Instance();
  auto mixer = WireMixer(am);
  am.FncChangeMusicVolume(-12.5f);
  am.FncChangeSfxVolume(-80);
  float music = 0, sfx = 0;
  ASSERT_TRUE(mixer->GetFloat("MusicVol", music));
  ASSERT_TRUE(mixer->GetFloat("SfxVol", sfx));
  EXPECT_EQ(music, -12.5f);
  EXPECT_EQ(sfx, -80.0f);

  // The rest covers a mixer without the level, no mixer and no music source. There is no result to
  // compare, so the test passes if each call simply returns.
  auto bare = std::make_shared<AudioMixer>();
  am.AM_Main = bare;  // no exposed levels: nothing happens
  am.FncChangeMusicVolume(-3);
  am.AM_Main = nullptr;
  am.FncChangeSfxVolume(-3);
  am.FncPauseMusic(true);  // no music source set
  SUCCEED();
}

TEST(AudioManagerLevels, ASliderWiredInContentSetsTheMusicLevel) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"id": "audio", "name": "AudioManager", "components": [{"type": "AudioManager"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "MusicSlider", "components": [{"type": "RectPlacement"}, {"type": "Slider", "fields": {
          "minValue": -80, "maxValue": 0, "value": 0,
          "onValueChanged": [{"target": {"ref": "audio"}, "entry": "AudioManager.FncChangeMusicVolume"}]}}]}]}]})",
                              "Menu", 1))
      << h.lastError();
  h.Step();
  // The mixer is wired after the first step, so the level read below comes from the slider move.
  // SetValue has to run the slider's onValueChanged list, which finds the audio manager by its id
  // in the scene text.
  auto mixer = WireMixer(AudioManager::Instance());
  h.FindAny("MusicSlider")->Get<Slider>()->SetValue(-20);
  float music = 0;
  ASSERT_TRUE(mixer->GetFloat("MusicVol", music));
  EXPECT_EQ(music, -20.0f);
}

}  // namespace
}  // namespace tinwing::game::test
