// The UI manager's button table, settings screen and airplane shop, driven through real button
// presses where a button exists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/backends/headless/headless_application.h"
#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "game/ui/gc_select_level.h"
#include "game/ui/mixer_level_label.h"
#include "game/ui/ui_test_util.h"

namespace tinwing::game::test {
namespace {

// Every row of the table as a button, one per row of the canvas.
std::string TableButtons() {
  // The names are matched exactly: "btn_startgame" differs from the first entry only in case and
  // stands here as a name that must do nothing, like "Btn_Facebook" and "Btn_Unknown".
  const char* names[] = {
      "Btn_StartGame",      "Btn_NextPlane", "Btn_PrevPlane", "Btn_BuyPlayer",
      "Btn_Settings",       "Btn_MusicOn",   "Btn_MusicOff",  "Btn_SfxOn",
      "Btn_SfxOff",         "Btn_CnBtn",     "Btn_CnAccel",   "Btn_ApplySettings",
      "Btn_CancelSettings", "Btn_Pause",     "Btn_Resume",    "Btn_Quit",
      "Btn_QuitNo",         "Btn_MoreGames", "Btn_RateUs",    "Btn_PrivacyPolicy",
      "Tarrowmere",         "Quillfen",      "Daskerby",      "Btn_Facebook",
      "btn_startgame",      "Btn_Unknown",   "Btn_QuitYes",   "Btn_InvertOn",
      "Btn_InvertOff"};
  std::string out;
  int row = 0;
  for (const char* n : names) {
    if (!out.empty()) out += ",";
    // Columns of ten buttons so that all fit the reference canvas.
    out += MenuButton(n, row % 10, "", "");
    // Rows 0 to 9 keep the x offset 20 that MenuButton writes. Row 10 starts the second column at
    // 20 + 280 = 300, and row 20 starts the third at 580. Without the shift, buttons of the same
    // row would lie on top of each other and a click could reach the wrong one.
    if (row >= 10) {
      // Shift the later columns to the right.
      const std::string from = R"("offset": [20, )";
      // Searching from the end finds the offset of the button just added and leaves earlier ones
      // alone. The text must match MenuButton's output to the character: if it is not found, rfind
      // gives npos and replace throws std::out_of_range.
      out.replace(out.rfind(from), from.size(),
                  R"("offset": [)" + std::to_string(20 + 280 * (row / 10)) + ", ");
    }
    ++row;
  }
  return out;
}

// Each Menu owns its own harness, so a test that builds one per case starts from a fresh store and
// a fresh scene.
struct Menu {
  Harness h{FixtureOptions()};
  std::shared_ptr<AudioMixer> mixer;

  // The order matters. The bank is stored before the load so that the managers start with it, and
  // the mixer is wired before the first step so that levels set in that frame can reach it. EXPECT
  // is used because gtest's ASSERT macros return from the function, which a constructor does not
  // allow.
  explicit Menu(int buildIndex = 2, bool withShop = true, int bank = 0) {
    h.store().SetInt(Prefs::MoneyInBank, bank);
    EXPECT_TRUE(h.LoadSceneText(MenuScene(TableButtons(), withShop), "Menu", buildIndex))
        << h.lastError();
    mixer = WireMixer(AudioManager::Instance());
    h.Step();
  }
  UiManager& ui() { return UiManager::Instance(); }
  Slider& music() { return *h.FindAny("Sdr_Music")->Get<Slider>(); }
  Slider& sfx() { return *h.FindAny("Sdr_Sfx")->Get<Slider>(); }
  // This dereferences the search result, so it may be called only on a menu built with a shop.
  GcSelectLevel& shop() { return *h.world().FindComponent<GcSelectLevel>(); }
  // Reads the object's own flag, not whether its parents are active too.
  bool Shown(const char* name) { return h.FindAny(name)->activeSelf(); }
  // The cast is to a reference, so it throws std::bad_cast if the harness ever runs on an
  // application other than the headless one.
  std::string LastUrl() { return dynamic_cast<HeadlessApplication&>(h.world().app()).lastUrl(); }
};

TEST(ButtonTable, LinkRowsOpenTheirConfiguredLinksAndOtherNamesDoNothing) {
  struct Case {
    const char* button;
    const char* url;  // nullptr: no link opened
  } cases[] = {
      {"Btn_MoreGames", "https://fixture.example.org/games"},
      {"Btn_RateUs", "https://fixture.example.org/rate"},
      {"Btn_PrivacyPolicy", "https://fixture.example.org/privacy"},
      {"Tarrowmere", "https://fixture.example.org/tarrowmere"},
      {"Quillfen", "https://fixture.example.org/quillfen"},
      {"Daskerby", "https://fixture.example.org/daskerby"},
      {"Btn_Facebook", nullptr},
      {"btn_startgame", nullptr},
      {"Btn_Unknown", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A new menu for each row keeps the last link of one case from being taken for the result of
    // the next. For rows without a link the last link must still be empty.
    Menu m;
    Click(m.h, c.button);
    EXPECT_EQ(m.LastUrl(), c.url ? c.url : "");
    EXPECT_EQ(m.h.world().time().timeScale(), 1.0f);
    EXPECT_FALSE(m.h.engine().quitRequested());
  }
}

// The clicks build on each other. Btn_Quit stops time and Btn_QuitNo starts it again, but the quit
// panel stays up because these test buttons carry no lists of objects to hide.
TEST(ButtonTable, PauseResumeQuitAndQuitYes) {
  Menu m;
  Click(m.h, "Btn_Pause");
  EXPECT_EQ(m.h.world().time().timeScale(), 0.0f);
  Click(m.h, "Btn_Resume");
  EXPECT_EQ(m.h.world().time().timeScale(), 1.0f);
  Click(m.h, "Btn_Quit");
  EXPECT_TRUE(m.Shown("QuitPanel"));
  EXPECT_EQ(m.h.world().time().timeScale(), 0.0f);
  Click(m.h, "Btn_QuitNo");  // paused: a button with no countdowns still acts
  EXPECT_EQ(m.h.world().time().timeScale(), 1.0f);
  EXPECT_TRUE(m.Shown("QuitPanel")) << "the panel is hidden by the button's own lists";
  Click(m.h, "Btn_QuitYes");
  EXPECT_TRUE(m.h.world().app().quitRequested());
}

// Both ways of having no name are covered, a null transform and an object whose name is empty.
// Neither may crash or change the time scale.
TEST(ButtonTable, ABareManagerWithoutButtonOrNameDoesNothing) {
  Menu m;
  m.ui().FncBtnPress(nullptr);
  SceneObject& unnamed = m.h.world().CreateObject("");
  m.ui().FncBtnPress(&unnamed.transform());
  EXPECT_EQ(m.h.world().time().timeScale(), 1.0f);
}

TEST(Settings, MusicSwitchRemembersTheLevelAndLeavesEffectsAlone) {
  Menu m;
  m.music().SetValue(-10);
  EXPECT_EQ(MixerLevel(*m.mixer, "MusicVol"), -10) << "a slider move is heard at once";
  // The button is named after the state it shows, not the one it brings. Pressing Btn_MusicOn
  // silences the music at -80, and Btn_MusicOff brings back the level from before, here -10.
  Click(m.h, "Btn_MusicOn");
  EXPECT_EQ(m.music().value(), -80);
  EXPECT_EQ(MixerLevel(*m.mixer, "MusicVol"), -80);
  Click(m.h, "Btn_MusicOff");
  EXPECT_EQ(m.music().value(), -10);
  EXPECT_EQ(MixerLevel(*m.mixer, "MusicVol"), -10);
  EXPECT_EQ(MixerLevel(*m.mixer, "SfxVol"), 0);
  EXPECT_EQ(m.h.store().GetFloat(Prefs::SdrMusicVal), 0) << "switches store nothing";

  Click(m.h, "Btn_SfxOn");
  EXPECT_EQ(MixerLevel(*m.mixer, "SfxVol"), -80);
  Click(m.h, "Btn_SfxOff");
  EXPECT_EQ(MixerLevel(*m.mixer, "SfxVol"), 0);
}

// Btn_MusicOff is pressed with no earlier Btn_MusicOn, so no level has been remembered. The result
// is 0 dB, not the -30 that the slider had at that moment.
TEST(Settings, MusicOnSwitchWithoutAnEarlierOffGivesTheNominalLevel) {
  Menu m;
  m.music().SetValue(-30);
  Click(m.h, "Btn_MusicOff");
  EXPECT_EQ(m.music().value(), 0);
}

// Silence asks for -80, but the slider's range now ends at -40. The mixer must get the value the
// slider accepted, so that the two do not drift apart.
TEST(Settings, SliderWithAMinimumAboveSilenceStopsThere) {
  Menu m;
  m.music().SetRange(-40, 0);
  Click(m.h, "Btn_MusicOn");
  EXPECT_EQ(m.music().value(), -40);
  EXPECT_EQ(MixerLevel(*m.mixer, "MusicVol"), -40);
}

TEST(Settings, ApplyStoresCancelRestores) {
  Menu m;
  m.music().SetValue(-20);
  m.sfx().SetValue(-5);
  // The picked control type is held apart from the stored one until Apply. The store therefore
  // still reads 0 after this click and 1 only after Btn_ApplySettings.
  Click(m.h, "Btn_CnAccel");
  EXPECT_EQ(m.h.store().GetInt(Prefs::ControlType), 0) << "picking stores nothing";
  Click(m.h, "Btn_ApplySettings");
  EXPECT_EQ(m.h.store().GetFloat(Prefs::SdrMusicVal), -20);
  EXPECT_EQ(m.h.store().GetFloat(Prefs::SdrSfxVal), -5);
  EXPECT_EQ(m.h.store().GetInt(Prefs::ControlType), 1);

  // These changes are made after an Apply, so Cancel has something to go back to: -20 for the
  // music and 1 for the control type. The mixer has to follow the slider back, because a slider
  // move is heard at once.
  m.music().SetValue(-60);
  Click(m.h, "Btn_CnBtn");
  Click(m.h, "Btn_CancelSettings");
  EXPECT_EQ(m.music().value(), -20);
  EXPECT_EQ(MixerLevel(*m.mixer, "MusicVol"), -20);
  EXPECT_EQ(m.ui().pickedControlType(), 1);
  Click(m.h, "Btn_ApplySettings");
  EXPECT_EQ(m.h.store().GetInt(Prefs::ControlType), 1) << "cancel then apply keeps tilt";
}

// The up/down switch follows the other settings: picking stores nothing, apply stores it, cancel
// and opening the screen show what is stored, and a stored number other than 0 or 1 reads as the
// flight stick's way.
TEST(Settings, InvertUpDownIsStoredOnApplyOnly) {
  Menu m;
  EXPECT_FALSE(m.ui().pickedInvertVertical());
  Click(m.h, "Btn_InvertOff");  // the off switch shows: pressing it turns the inversion on
  EXPECT_TRUE(m.ui().pickedInvertVertical());
  EXPECT_TRUE(m.Shown("InvertOnSwitch"));
  EXPECT_FALSE(m.Shown("InvertOffSwitch"));
  EXPECT_EQ(m.h.store().GetInt(Prefs::InvertVertical), 0) << "picking stores nothing";
  Click(m.h, "Btn_ApplySettings");
  EXPECT_EQ(m.h.store().GetInt(Prefs::InvertVertical), 1);

  Click(m.h, "Btn_InvertOn");
  EXPECT_FALSE(m.ui().pickedInvertVertical());
  Click(m.h, "Btn_CancelSettings");
  EXPECT_TRUE(m.ui().pickedInvertVertical()) << "cancel goes back to the stored choice";
  EXPECT_TRUE(m.Shown("InvertOnSwitch"));
  EXPECT_FALSE(m.Shown("InvertOffSwitch"));

  // The number is written straight to the store while the inverted choice is still picked.
  // Pressing Btn_Settings must read the store again, and since 5 is not exactly 1 it shows the
  // inversion as off.
  m.h.store().SetInt(Prefs::InvertVertical, 5);
  Click(m.h, "Btn_Settings");
  EXPECT_FALSE(m.ui().pickedInvertVertical());
  EXPECT_FALSE(m.Shown("InvertOnSwitch"));
  EXPECT_TRUE(m.Shown("InvertOffSwitch"));
}

TEST(Settings, ControlTypeMarkingUsesTheButtonsChoiceColours) {
  Menu m;
  // These must equal the pressed and normal colours that the choice buttons have in the menu
  // scene, as the images are compared with them exactly. Both images are checked after each click,
  // so a mark left on the earlier choice would fail.
  const Color pressed{0.2f, 0.6f, 1, 1};
  const Color normal = Color::White();
  Click(m.h, "Btn_CnAccel");
  EXPECT_EQ(m.h.FindAny("ChoiceTilt")->Get<Image>()->color, pressed);
  EXPECT_EQ(m.h.FindAny("ChoiceButtons")->Get<Image>()->color, normal);
  Click(m.h, "Btn_CnBtn");
  EXPECT_EQ(m.h.FindAny("ChoiceButtons")->Get<Image>()->color, pressed);
  EXPECT_EQ(m.h.FindAny("ChoiceTilt")->Get<Image>()->color, normal);
}

// A level is on at any level above silence (-80 dB), 0 dB included.
TEST(Settings, OpeningTheScreenShowsTheStoredSwitchesAndLevels) {
  struct Case {
    float stored;
    bool onShown, offShown;  // switch objects after "Btn_Settings"
  } cases[] = {{0, true, false}, {-30, true, false}, {-80, false, true}, {-200, false, true}};
  for (const Case& c : cases) {
    // Each level is tried with both switch objects shown and with both hidden, so opening the
    // screen has to set each of them and cannot rely on how they were left.
    for (bool startShown : {true, false}) {
      SCOPED_TRACE(std::to_string(c.stored) + (startShown ? " from shown" : " from hidden"));
      Menu m;
      // Stored after the menu has started, so the click has to read the store afresh. A stored
      // -200 reaches the mixer as -80, the slider's lowest level.
      m.h.store().SetFloat(Prefs::SdrMusicVal, c.stored);
      m.h.FindAny("MusicOnSwitch")->SetActive(startShown);
      m.h.FindAny("MusicOffSwitch")->SetActive(startShown);
      Click(m.h, "Btn_Settings");
      EXPECT_EQ(m.Shown("MusicOnSwitch"), c.onShown);
      EXPECT_EQ(m.Shown("MusicOffSwitch"), c.offShown);
      EXPECT_EQ(MixerLevel(*m.mixer, "MusicVol"), std::max(-80.0f, c.stored));
    }
  }
}

TEST(Settings, StoredLevelsOutsideTheSliderOrNotFiniteNeverReachTheMixerAsSuch) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored;
    float slider;
  } cases[] = {{-200, -80}, {40, 0}, {nan, 0}, {inf, 0}, {-inf, 0}, {-35, -35}};
  // Finite levels go to the nearest end of the slider: -200 becomes -80 and 40 becomes 0. Levels
  // that are not finite become 0, and that holds for negative infinity too, which does not count
  // as silence.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Harness h(FixtureOptions());
    // Stored before the load so that the start of the scene is tested as well as Btn_Settings.
    // Both read the level, and both must keep a bad one from the mixer.
    h.store().SetFloat(Prefs::SdrMusicVal, c.stored);
    ASSERT_TRUE(h.LoadSceneText(MenuScene(MenuButton("Btn_Settings", 0), false), "Menu", 2))
        << h.lastError();
    auto mixer = WireMixer(AudioManager::Instance());
    h.Step();
    EXPECT_EQ(h.FindAny("Sdr_Music")->Get<Slider>()->value(), c.slider) << "at start";
    Click(h, "Btn_Settings");
    EXPECT_EQ(h.FindAny("Sdr_Music")->Get<Slider>()->value(), c.slider);
    const float level = MixerLevel(*mixer, "MusicVol");
    EXPECT_TRUE(std::isfinite(level));
    EXPECT_EQ(level, c.slider);
    // NaN is not equal to itself, so this comparison would fail for it even if the stored value
    // had been kept.
    if (std::isfinite(c.stored)) {
      EXPECT_EQ(h.store().GetFloat(Prefs::SdrMusicVal), c.stored)
          << "the stored value is kept until the player applies";
    }
  }
}

// The store is empty at the first load, and build index 1 is the main menu. The second load uses
// the same harness and so the same store, where the FirstGameRun mark of 1 has to keep the
// defaults from being written again.
TEST(Settings, FirstRunWritesTheDefaultsOnceInTheMainMenu) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(MenuScene("", false), "S1_MainMenu", 1)) << h.lastError();
  h.Step();
  EXPECT_EQ(h.store().GetInt(Prefs::FirstGameRun), 1);
  EXPECT_EQ(h.store().GetInt(Names::currentPlayerPlane), 1);
  EXPECT_EQ(h.store().GetInt(Prefs::ControlType), 0);
  EXPECT_EQ(h.store().GetFloat(Prefs::SdrMusicVal), 0);

  // Once done it never runs again: a stored choice survives the next menu.
  h.store().SetInt(Prefs::ControlType, 1);
  h.store().SetFloat(Prefs::SdrMusicVal, -80);
  ASSERT_TRUE(h.LoadSceneText(MenuScene("", false), "S1_MainMenu", 1)) << h.lastError();
  h.Step();
  EXPECT_EQ(h.store().GetInt(Prefs::ControlType), 1);
  EXPECT_EQ(h.store().GetFloat(Prefs::SdrMusicVal), -80);
  EXPECT_EQ(h.FindAny("Sdr_Music")->Get<Slider>()->value(), -80);
}

TEST(Shop, StepsAreClampedAndExactlyOneModelShows) {
  Menu m;
  auto shownModels = [&] {
    int n = 0;
    // An empty reference counts as a model that is not shown. The condition groups as (a &&
    // a->activeSelf()) ? 1 : 0, so an empty one is not dereferenced.
    for (const Ref<SceneObject>& a : m.shop().AirPlanes) n += a && a->activeSelf() ? 1 : 0;
    return n;
  };
  // An ASSERT, because the loop below indexes the list up to 3 and must not run on a shorter one.
  ASSERT_EQ(m.shop().AirPlanes.size(), 4u);
  EXPECT_EQ(m.shop().shownPlayerId(), 0);
  Click(m.h, "Btn_PrevPlane");
  EXPECT_EQ(m.shop().shownPlayerId(), 0);
  // Four clicks for three possible steps: the last one must stay on airplane 3 and not wrap round
  // to 0. After each click the shop and the UI manager have to agree on the number.
  const int expected[] = {1, 2, 3, 3};
  for (int e : expected) {
    Click(m.h, "Btn_NextPlane");
    EXPECT_EQ(m.shop().shownPlayerId(), e);
    EXPECT_EQ(m.ui().shownPlayerId(), e);
    EXPECT_EQ(shownModels(), 1);
    EXPECT_TRUE(m.shop().AirPlanes[static_cast<std::size_t>(e)]->activeSelf());
  }
  // The copies sit under the stand.
  EXPECT_EQ(m.shop().AirPlanes[0]->transform().parent(), &m.h.Find("Stand")->transform());
}

// The number is limited to 0 to 3 for display only, so 7 shows airplane 3 while the store still
// holds 7. The limits of int are included so that the clamping cannot depend on arithmetic that
// overflows.
TEST(Shop, StoredChoiceOutsideTheCatalogIsClampedWhenShownAndKept) {
  struct Case {
    int stored, shown;
  } cases[] = {{7, 3}, {-2, 0}, {2, 2}, {INT_MAX, 3}, {INT_MIN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Harness h(FixtureOptions());
    h.store().SetInt(Prefs::PlayerId, c.stored);
    ASSERT_TRUE(h.LoadSceneText(MenuScene(""), "Shop", 2)) << h.lastError();
    h.Step();
    EXPECT_EQ(h.world().FindComponent<GcSelectLevel>()->shownPlayerId(), c.shown);
    EXPECT_EQ(h.store().GetInt(Prefs::PlayerId), c.stored);
  }
}

TEST(Shop, DisplayOfLockedAndOwnedAirplanes) {
  Menu m;
  // Sparrow: unlocked in the catalog. Robin: price 1000, not owned.
  EXPECT_FALSE(m.Shown("LockA"));
  EXPECT_FALSE(m.Shown("BuyButton"));
  EXPECT_EQ(Label(m.h, "Price"), "");
  Click(m.h, "Btn_NextPlane");
  EXPECT_TRUE(m.Shown("LockA"));
  EXPECT_TRUE(m.Shown("LockB"));
  EXPECT_TRUE(m.Shown("BuyButton"));
  EXPECT_EQ(Label(m.h, "Price"), "1000");
  // A bar's fill is the value divided by a fixed full value. The battery's is 150, so 80 fills 80
  // / 150. For speed, Falcon's 120 gives 0.6, which makes a full bar 200.
  EXPECT_FLOAT_EQ(m.h.FindAny("BarSpeed")->Get<Image>()->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(m.h.FindAny("BarHandling")->Get<Image>()->fillAmount(), 0.6f);
  EXPECT_FLOAT_EQ(m.h.FindAny("BarBattery")->Get<Image>()->fillAmount(), 80.0f / 150);
  Click(m.h, "Btn_NextPlane");  // Falcon: speed 120, battery 110
  EXPECT_FLOAT_EQ(m.h.FindAny("BarSpeed")->Get<Image>()->fillAmount(), 0.6f);
  // An owned flag other than exactly 1 does not count.
  m.h.store().SetInt("FalconOn", 2);
  m.ui().FncCheckAirplaneOwnership(2);
  EXPECT_TRUE(m.Shown("BuyButton"));
  m.h.store().SetInt("FalconOn", 1);
  m.ui().FncCheckAirplaneOwnership(2);
  EXPECT_FALSE(m.Shown("BuyButton"));
}

// One step to the right shows Robin at a price of 1000. A bank of 999 is one short and must stay
// untouched, while exactly 1000 is enough and leaves 0.
TEST(Shop, BuyNeedsTheWholePriceAndShowsTheResultAtOnce) {
  struct Case {
    int bank;
    bool bought;
    int bankAfter;
  } cases[] = {{999, false, 999}, {1000, true, 0}, {1500, true, 500}, {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    Menu m(2, true, c.bank);
    Click(m.h, "Btn_NextPlane");
    Click(m.h, "Btn_BuyPlayer");
    EXPECT_EQ(m.h.store().GetInt(Prefs::MoneyInBank), c.bankAfter);
    EXPECT_EQ(m.h.store().GetInt("RobinOn"), c.bought ? 1 : 0);
    EXPECT_EQ(m.Shown("NotEnoughMoney"), !c.bought);
    EXPECT_EQ(Label(m.h, "Bank"), std::to_string(c.bankAfter));
    EXPECT_EQ(m.Shown("BuyButton"), !c.bought);
    EXPECT_EQ(m.Shown("LockA"), !c.bought);
    EXPECT_EQ(m.h.store().GetInt(Prefs::PlayerId), 0) << "buying does not choose";
  }
}

// The content's purchase path keeps its stored effect (bank minus price, owned flag) and now
// refreshes the display as the buy button does.
TEST(Shop, ContentPurchasePathRefreshesTheDisplayToo) {
  struct Case {
    int bank;
    bool bought;
  } cases[] = {{999, false}, {1000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    Menu m(2, true, c.bank);
    Click(m.h, "Btn_NextPlane");
    // Called on the shop directly and not through Btn_BuyPlayer. Bank label, locks, buy button and
    // money notice are read with no step in between, so the call itself has to refresh them.
    m.shop().FncBuyPlayer();
    EXPECT_EQ(m.h.store().GetInt(Prefs::MoneyInBank), c.bought ? 0 : c.bank);
    EXPECT_EQ(m.h.store().GetInt("RobinOn"), c.bought ? 1 : 0);
    EXPECT_EQ(Label(m.h, "Bank"), std::to_string(c.bought ? 0 : c.bank));
    EXPECT_EQ(m.Shown("LockA"), !c.bought);
    EXPECT_EQ(m.Shown("BuyButton"), !c.bought);
    EXPECT_EQ(m.Shown("NotEnoughMoney"), !c.bought);
  }
}

// Two steps lead to airplane 2, which has not been bought. Starting stores the number all the
// same, so whoever reads PlayerId cannot take it as proof of ownership.
TEST(Shop, StartStoresTheShownAirplaneOwnedOrNot) {
  Menu m;
  Click(m.h, "Btn_NextPlane");
  Click(m.h, "Btn_NextPlane");
  Click(m.h, "Btn_StartGame");
  EXPECT_EQ(m.h.store().GetInt(Prefs::PlayerId), 2);
}

// The menu is built without a shop, so the shop helper must not be used here. The stored choice
// staying at 0 shows that Btn_StartGame wrote nothing.
TEST(Shop, ShopButtonsWithoutAShopWarnAndDoNothing) {
  Menu m(2, false);
  Click(m.h, "Btn_NextPlane");
  Click(m.h, "Btn_StartGame");
  EXPECT_EQ(m.h.store().GetInt(Prefs::PlayerId), 0);
  EXPECT_EQ(m.ui().gcSelectPlayerScript(), nullptr);
}

}  // namespace
}  // namespace tinwing::game::test

namespace tinwing::game::test {
namespace {

TEST(BankDisplay, TheLevelCompletePanelShowsTheBankWithTheRunsCoins) {
  Harness h(FixtureOptions());
  h.store().SetInt(Prefs::MoneyInBank, 40);
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", 3)) << h.lastError();
  h.Step();
  UiManager::Instance().FncCoinsCollected(7);
  EXPECT_EQ(Label(h, "Bank"), "47") << "the HUD's bank follows each coin";
  UiManager::Instance().FncLevelComplete(false);
  // The panel appears one second after the level end, so 1.1 seconds is enough. The bank of 40 + 7
  // = 47 must not change in that time, since the coins were already added when they were
  // collected.
  h.StepSeconds(1.1f);
  EXPECT_TRUE(h.FindAny("LevelComplete")->activeSelf());
  EXPECT_EQ(Label(h, "Bank"), "47");
}

TEST(MixerLevelLabel, ShowsWholeDecibelsOrDashes) {
  auto mixer = std::make_shared<AudioMixer>();
  std::string error;
  // The group comes first because the parameter names it. No harness is needed, as the label text
  // is worked out from the mixer alone.
  ASSERT_TRUE(mixer->AddGroup("music", "", 0, error)) << error;
  ASSERT_TRUE(mixer->AddParameter("MusicVol", "music", 0, error)) << error;
  struct Case {
    float level;
    const char* shown;
  } cases[] = {
      {0, "0 dB"}, {-80, "-80 dB"}, {-12.4f, "-12 dB"}, {-0.3f, "0 dB"}, {-79.6f, "-80 dB"}};
  // The level is rounded to the nearest whole number: -79.6 gives -80, where cutting the fraction
  // would give -79. A level of -0.3 has to lose its sign and read "0 dB", not "-0 dB".
  for (const Case& c : cases) {
    mixer->SetFloat("MusicVol", c.level);
    EXPECT_EQ(MixerLevelLabel::LevelText(mixer.get(), "MusicVol"), c.shown) << c.level;
  }
  EXPECT_EQ(MixerLevelLabel::LevelText(mixer.get(), "NoSuchLevel"), "-- dB");
  EXPECT_EQ(MixerLevelLabel::LevelText(nullptr, "MusicVol"), "-- dB");
}

}  // namespace
}  // namespace tinwing::game::test

namespace tinwing::game::test {
namespace {

// The game's own shop scene: the four models on the stand, one shown, and the backdrop scrolling.
TEST(ShopScene, ShowsTheStoredAirplaneAndScrollsItsBackdrop) {
  // This test loads a scene by name instead of from text, and it starts from the default harness
  // options, not the fixture's.
  HarnessOptions options;
  options.waitForSceneReads = true;
  Harness h(options);
  h.store().SetInt(Prefs::PlayerId, 2);
  ASSERT_TRUE(h.LoadScene("S2_SelectLevel")) << h.lastError();
  h.Step();
  const GcSelectLevel* shop = h.world().FindComponent<GcSelectLevel>();
  // An ASSERT, because the pointer is dereferenced right after it.
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->AirPlanes.size(), 4u);
  EXPECT_EQ(shop->shownPlayerId(), 2);
  EXPECT_EQ(Label(h, "PlaneName"), "FALCON");
  // Airplane 2 is chosen in the store but not owned, so the scene offers Btn_BuyPlayer in place of
  // Btn_StartGame.
  EXPECT_TRUE(h.FindAny("Btn_BuyPlayer")->activeSelf());
  EXPECT_FALSE(h.FindAny("Btn_StartGame")->activeSelf());
  // The position is taken before the wait and compared with it afterwards, so the start position
  // does not matter. The piece moves about 30 units to the left in one second, and the tolerance
  // of 1 leaves room for the length of the frames.
  const float x = h.Find("BackdropPiece1")->transform().position().x;
  h.StepSeconds(1);
  EXPECT_NEAR(h.Find("BackdropPiece1")->transform().position().x, x - 30, 1);
}

}  // namespace
}  // namespace tinwing::game::test
