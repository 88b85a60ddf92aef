// The legacy menu panel (tag-driven panels, music and sound switches, links, the quit question)
// and the restart/exit overlay of a gameplay screen.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/backends/headless/headless_application.h"
#include "game/core/constants.h"
#include "game/legacy/scene_link.h"
#include "game/ui/button_press.h"
#include "game/ui/gc_game_play.h"
#include "game/legacy/legacy_test_util.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace tinwing::game::test {
namespace {

// Every expected string below reads in this order: digits 0 to 2 are the panels, 3 and 4 the music
// pair, 5 and 6 the sound pair. Reordering the names means rewriting the strings and the substr(0,
// 3) checks.
const char* const kShown[] = {"Panel_MainMenu", "Panel_Settings", "Panel_Quit",  "Btn_MusicOn",
                              "Btn_MusicOff",   "Btn_SoundOn",    "Btn_SoundOff"};

// Which of the seven objects are shown, as a string of 0/1 in the order above.
std::string Shown(Harness& h) {
  std::string s;
  for (const char* name : kShown) {
    SceneObject* o = h.FindAny(name);
    s += o != nullptr && o->activeSelf() ? '1' : '0';
  }
  return s;
}

// Looks the component up anew on each call, so it stays right after a scene change. There is no
// null check: the loaded scene must hold a "Menu" object with a ButtonPress.
ButtonPress& Menu(Harness& h) { return *h.Find("Menu")->Get<ButtonPress>(); }

TEST(ButtonPress, PressesDrivePanelsSwitchesAndStore) {
  struct Case {
    std::vector<const char*> presses;
    std::string shown;  // main, settings, quit, music on/off, sound on/off
    int music, sound;   // stored; -1: not stored
  };
  // A switch button stands for the current state, and pressing it flips that state. "MusicOn"
  // turns the music off: its own digit goes to 0, the "MusicOff" digit to 1, giving 1000110, and 0
  // is stored. The sound digits stay 10.
  const Case cases[] = {
      {{}, "1001010", -1, -1},
      {{"Settings"}, "0101010", -1, -1},
      {{"Settings", "No"}, "1001010", -1, -1},
      {{"Settings", "Yes"}, "1001010", -1, -1},  // closes the settings, does not quit
      {{"SoundOn"}, "1001001", -1, 0},
      {{"SoundOn", "SoundOff"}, "1001010", -1, 1},
      {{"MusicOn"}, "1000110", 0, -1},
      {{"MusicOn", "MusicOff"}, "1001010", 1, -1},
      {{"Unknown", ""}, "1001010", -1, -1},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps stored switches and open panels from leaking into the next
    // one; the -1 rows depend on starting with no stored key.
    Harness h(LegacyOptions());
    ASSERT_TRUE(h.LoadScene("S1_MainMenu")) << h.lastError();
    h.Step(1);
    std::string what;
    for (const char* p : c.presses) {
      Menu(h).FncBtnPress(p);
      what += std::string(p) + " ";
    }
    EXPECT_EQ(Shown(h), c.shown) << what;
    // For a -1 row this compares -1 with itself and proves nothing; the HasKey check after it is
    // what shows that nothing was stored.
    EXPECT_EQ(c.music < 0 ? -1 : h.store().GetInt(Names::music), c.music) << what;
    EXPECT_EQ(c.music < 0, !h.store().HasKey(Names::music)) << what;
    EXPECT_EQ(c.sound < 0 ? -1 : h.store().GetInt(Names::sound), c.sound) << what;
    EXPECT_EQ(c.sound < 0, !h.store().HasKey(Names::sound)) << what;
    EXPECT_FALSE(h.world().app().quitRequested()) << what;
  }
}

TEST(ButtonPress, MusicSwitchSilencesItsOwnSource) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadScene("S1_MainMenu")) << h.lastError();
  h.Step(1);
  AudioSource* music = h.Find("Menu")->Get<AudioSource>();
  Menu(h).FncBtnPress("MusicOn");
  EXPECT_FALSE(music->enabled());
  Menu(h).FncBtnPress("MusicOff");
  EXPECT_TRUE(music->enabled());
  Menu(h).FncBtnPress("SoundOn");
  EXPECT_TRUE(music->enabled()) << "the sound switch changes no sound";
}

TEST(ButtonPress, HeldEscapeInTheMainMenuAsksToQuit) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadScene("S1_MainMenu")) << h.lastError();
  h.Step(1);
  h.input().SetKey(Key::Escape, true);
  h.Step(1);
  EXPECT_EQ(Shown(h).substr(0, 3), "001");
  // While it is held, "No" is undone in the next frame.
  Menu(h).FncBtnPress("No");
  // Checked before any frame runs, because the next frame sees Escape still down and brings the
  // question back.
  EXPECT_EQ(Shown(h).substr(0, 3), "100");
  h.Step(1);
  EXPECT_EQ(Shown(h).substr(0, 3), "001");
  // The key goes up before "No" is pressed, otherwise the following step would reopen the question
  // as it did above.
  h.input().SetKey(Key::Escape, false);
  Menu(h).FncBtnPress("No");
  h.Step(1);
  EXPECT_EQ(Shown(h).substr(0, 3), "100");
  // "Yes" with the quit question showing quits.
  h.input().SetKey(Key::Escape, true);
  h.Step(1);
  h.input().SetKey(Key::Escape, false);
  Menu(h).FncBtnPress("Yes");
  // No step is needed: the press itself requests the quit.
  EXPECT_TRUE(h.world().app().quitRequested());
}

TEST(ButtonPress, EscapeOutsideItsSceneAndMissingObjects) {
  Harness h(LegacyOptions());
  // Only the main panel and the music-on switch: the others are reported and left out.
  const int warnings = LogCount(LogLevel::Warning);
  ASSERT_TRUE(h.LoadSceneText(Scene(R"(
    {"name": "Panel_MainMenu", "tag": "MainMenu"}, {"name": "Btn_MusicOn", "tag": "MusicOn"},
    {"name": "Menu", "components": [{"type": "ButtonPress"}]})"),
                              "S6_LegacyMenu", 6))
      << h.lastError();
  // The log count is a running total, so only a rise over the value taken before the load shows
  // that this scene caused warnings.
  EXPECT_GT(LogCount(LogLevel::Warning), warnings);
  h.input().SetKey(Key::Escape, true);
  h.Step(2);
  EXPECT_TRUE(h.Find("Panel_MainMenu")->activeSelf()) << "not the main menu scene";
  // The order matters for the stored value: "MusicOn" writes 0 and the final "MusicOff" writes 1,
  // although no Btn_MusicOff object exists here. "Yes" must not quit, as no quit question is
  // showing.
  for (const char* press : {"Settings", "SoundOn", "MusicOn", "Yes", "No", "MusicOff"})
    Menu(h).FncBtnPress(press);
  EXPECT_EQ(h.store().GetInt(Names::music), 1);
  EXPECT_FALSE(h.world().app().quitRequested());
}

TEST(ButtonPress, LinksAndTheStartButton) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadScene("S1_MainMenu")) << h.lastError();
  h.Step(1);
  // The last opened address can only be read from the headless application, hence the cast from
  // the general interface.
  auto* app = dynamic_cast<HeadlessApplication*>(&h.world().app());
  ASSERT_NE(app, nullptr);
  const std::map<std::string, std::string> links = {{"MoreGames", ButtonPress::kMoreGamesUrl},
                                                    {"RateUs", ButtonPress::kRateUsUrl},
                                                    {"Tarrowmere", ButtonPress::kTarrowmereUrl},
                                                    {"Quillfen", ButtonPress::kQuillfenUrl},
                                                    {"Daskerby", ButtonPress::kDaskerbyUrl}};
  for (const auto& [button, url] : links) {
    Menu(h).FncBtnPress(button);
    // Compared right after each press, since lastUrl holds just the latest address.
    EXPECT_EQ(app->lastUrl(), url) << button;
  }
  Menu(h).FncBtnPress("StartGame");
  h.Step(1);
  EXPECT_EQ(h.world().scenes().activeName(), Scenes::Scene1);
}

TEST(GcGamePlay, RestartReloadsTheSceneAndExitQuits) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  h.Step(1);
  Ref<SceneObject> marker = h.Find("Marker");
  // Moves the marker off its authored place, so that x = 0 after the restart can only come from
  // freshly loaded content.
  marker->transform().SetPosition({7, 7, 7});
  // A click inside the "Restart" rectangle (10, 10, 150 x 100).
  h.input().SetPointer({80, 60}, true);
  // A click takes one frame with the pointer down and one with it up. The extra third frame gives
  // the reload time to finish before the marker is checked.
  h.Step(1);
  h.input().SetPointer({80, 60}, false);
  h.Step(1);
  h.Step(1);
  EXPECT_FALSE(marker) << "the scene was reloaded";
  ASSERT_NE(h.Find("Marker"), nullptr);
  EXPECT_NEAR(h.Find("Marker")->transform().position().x, 0, 1e-6) << "from its own start";
  EXPECT_EQ(h.world().scenes().activeName(), "S3_CityToy");
  // The entry point: other names do nothing.
  Ref<SceneObject> second = h.Find("Marker");
  h.Find("Overlay")->Get<GcGamePlay>()->FncBtnPress("Exit");
  h.Step(1);
  // The reference turns false when its object is destroyed, so a live one shows that calling the
  // entry point with "Exit" did not reload the scene.
  EXPECT_TRUE(second);
  EXPECT_FALSE(h.world().app().quitRequested());
  // A click on "Exit" (10, 120, 150 x 100) quits.
  h.input().SetPointer({80, 170}, true);
  h.Step(1);
  h.input().SetPointer({80, 170}, false);
  h.Step(1);
  // Two frames are enough here: the quit is requested on release, with no scene change to wait
  // for.
  EXPECT_TRUE(h.world().app().quitRequested());
}

TEST(SceneLink, OpensTheNamedSceneAndIgnoresAnUnknownOne) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  h.Step(1);
  ASSERT_TRUE(h.LoadSceneText(Scene(R"({"name": "Link", "components": [{"type": "SceneLink"}]})"),
                              "Here", 3));
  h.Find("Link")->Get<SceneLink>()->FncOpen("NoSuchScene");
  h.Step(1);
  // The unknown name leaves "Here" active, so the same link object is still there for the second
  // call.
  EXPECT_EQ(h.world().scenes().activeName(), "Here");
  h.Find("Link")->Get<SceneLink>()->FncOpen("S1_MainMenu");
  h.Step(1);
  EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
}

}  // namespace
}  // namespace tinwing::game::test
