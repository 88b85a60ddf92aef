// The button handler: which pointer event triggers it, taps, holds, the action delay, the
// lock-out from the start, the paused game, and the order of its three effects (dispatch, scene
// load, own lists).
#include <gtest/gtest.h>

#include <string>

#include "game/sceneflow/scene_fader.h"
#include "game/ui/button_handler.h"
#include "game/ui/ui_test_util.h"

namespace tinwing::game::test {
namespace {

using VarnoScripts::ButtonHandler;

// A scene with one button "Btn_Test" (a name outside the table) whose lists show "Acted".
ButtonHandler& LoadButton(Harness& h, const std::string& fields) {
  const std::string handler = R"(, "ClsGos": {"GosToShow": [{"ref": "marker"}]})" + fields;
  EXPECT_TRUE(h.LoadSceneText(MenuScene(MenuButton("Btn_Test", 0, handler), false), "Menu", 1))
      << h.lastError();
  h.Step();
  return *h.Find("Btn_Test")->Get<ButtonHandler>();
}

const PointerEvent kEvent{};

TEST(ButtonHandler, DefaultsActOnEveryClickAtOnce) {
  Harness h(FixtureOptions());
  LoadButton(h, "");
  Click(h, "Btn_Test");
  EXPECT_TRUE(Acted(h));
  Click(h, "Btn_Test");
  EXPECT_TRUE(Acted(h));
}

TEST(ButtonHandler, OnlyTheChosenPointerEventTriggers) {
  struct Case {
    const char* kind;
    void (*send)(ButtonHandler&);
  };
  const Case kinds[] = {
      {"PointerDown", [](ButtonHandler& b) { b.OnPointerDown(kEvent); }},
      {"PointerUp", [](ButtonHandler& b) { b.OnPointerUp(kEvent); }},
      {"PointerEnter", [](ButtonHandler& b) { b.OnPointerEnter(kEvent); }},
      {"PointerExit", [](ButtonHandler& b) { b.OnPointerExit(kEvent); }},
      {"PointerClick", [](ButtonHandler& b) { b.OnPointerClick(kEvent); }},
      {"Drag", [](ButtonHandler& b) { b.OnDrag(kEvent); }},
      {"BeginDrag", [](ButtonHandler& b) { b.OnBeginDrag(kEvent); }},
      {"EndDrag", [](ButtonHandler& b) { b.OnEndDrag(kEvent); }},
  };
  for (const Case& chosen : kinds) {
    SCOPED_TRACE(chosen.kind);
    Harness h(FixtureOptions());
    ButtonHandler& b =
        LoadButton(h, std::string(R"(, "EnumPointerEvent": ")") + chosen.kind + "\"");
    for (const Case& sent : kinds) {
      sent.send(b);
      EXPECT_EQ(Acted(h), &sent == &chosen) << "sent " << sent.kind;
    }
  }
}

TEST(ButtonHandler, ThirdTapActsAndEveryLaterOneToo) {
  Harness h(FixtureOptions());
  ButtonHandler& b = LoadButton(h, R"(, "MinBtnTapsRequired": 3)");
  const bool expected[] = {false, false, true, true, true};
  for (bool e : expected) {
    b.OnPointerClick(kEvent);
    EXPECT_EQ(Acted(h), e);
  }
}

TEST(ButtonHandler, ActionDelayRunsOnceAndIsNotRestartedByASecondClick) {
  Harness h(FixtureOptions());
  ButtonHandler& b = LoadButton(h, R"(, "TimeActionDelay": 0.5)");
  b.OnPointerClick(kEvent);
  EXPECT_FALSE(Acted(h));
  h.Step(15, 0.02f);         // 0.3 s
  b.OnPointerClick(kEvent);  // within the delay: blocked, and the delay keeps running
  EXPECT_FALSE(Acted(h));
  h.Step(9, 0.02f);  // 0.48 s
  EXPECT_FALSE(Acted(h));
  h.Step(2, 0.02f);  // 0.52 s
  EXPECT_TRUE(Acted(h));
  h.Step(60, 0.02f);
  EXPECT_FALSE(Acted(h)) << "one click, one action";
}

// Down at 0; the delay ends at 0.2 s but the hold blocks it; the hold ends at 1 s and re-arms
// the delay, which acts at about 1.2 s. Released at 0.1 s instead: the delay acts at 0.2 s.
TEST(ButtonHandler, HoldThenDelayOnPointerDown) {
  struct Case {
    float releaseAt;  // < 0: held throughout
    float actsAfter;
  } cases[] = {{-1, 1.2f}, {0.1f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releaseAt);
    Harness h(FixtureOptions());
    ButtonHandler& b = LoadButton(
        h, R"(, "EnumPointerEvent": "PointerDown", "TimeMinBtnHold": 1, "TimeActionDelay": 0.2)");
    b.OnPointerDown(kEvent);
    float t = 0;
    float actedAt = -1;
    bool released = false;
    while (t < 2 && actedAt < 0) {
      h.Step(1, 0.01f);
      t += 0.01f;
      if (!released && c.releaseAt >= 0 && t >= c.releaseAt) {
        b.OnPointerUp(kEvent);
        released = true;
      }
      if (Acted(h)) actedAt = t;
    }
    EXPECT_NEAR(actedAt, c.actsAfter, 0.03f);
  }
}

TEST(ButtonHandler, PointerDownWithoutDelayActsBeforeTheHoldIsSet) {
  Harness h(FixtureOptions());
  ButtonHandler& b = LoadButton(h, R"(, "EnumPointerEvent": "PointerDown", "TimeMinBtnHold": 1)");
  b.OnPointerDown(kEvent);
  EXPECT_TRUE(Acted(h));
  EXPECT_GT(b.timerBtnHoldLeft(), 0);
}

TEST(ButtonHandler, LockOutBlocksTriggersThenActsOnceWithNoEvent) {
  Harness h(FixtureOptions());
  ButtonHandler& b = LoadButton(h, R"(, "TimeMinDrag": 2, "TimeActionDelay": 0.5)");
  float t = 0;
  float actedAt = -1;
  int actions = 0;
  while (t < 4) {
    if (t < 1.9f) b.OnPointerClick(kEvent);
    h.Step(1, 0.02f);
    t += 0.02f;
    if (Acted(h)) {
      ++actions;
      if (actedAt < 0) actedAt = t;
    }
  }
  EXPECT_EQ(actions, 1);
  EXPECT_NEAR(actedAt, 2.5f, 0.05f);
}

TEST(ButtonHandler, PausedGameStopsCountdownsButNotAnUndelayedButton) {
  Harness h(FixtureOptions());
  ButtonHandler& delayed = LoadButton(h, R"(, "TimeActionDelay": 0.2)");
  UiManager::Instance().FncPauseGame(true);
  delayed.OnPointerClick(kEvent);
  h.Step(120);
  EXPECT_FALSE(Acted(h));
  EXPECT_GT(delayed.timerActionDelayLeft(), 0);

  Harness h2(FixtureOptions());
  ButtonHandler& plain = LoadButton(h2, "");
  UiManager::Instance().FncPauseGame(true);
  plain.OnPointerClick(kEvent);
  EXPECT_TRUE(Acted(h2));
}

TEST(ButtonHandler, BadCountdownsInContentAreALoadError) {
  Harness h(FixtureOptions());
  EXPECT_FALSE(h.LoadSceneText(
      MenuScene(MenuButton("Btn_Test", 0, R"(, "TimeActionDelay": -1)"), false), "Menu", 1));
  EXPECT_NE(h.lastError().find("TimeActionDelay"), std::string::npos) << h.lastError();
}

// The dispatch comes first, the scene load second, the lists last: the quit button's action
// opens the quit panel and pauses, and its own lists then hide the panel again.
TEST(ButtonHandler, DispatchThenLoadThenOwnLists) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(
      MenuScene(MenuButton("Btn_Quit", 0, R"(, "ClsGos": {"GosToHide": [{"ref": "quit"}]})"),
                false),
      "Menu", 1))
      << h.lastError();
  h.Step();
  Click(h, "Btn_Quit");
  EXPECT_FALSE(h.FindAny("QuitPanel")->activeSelf()) << "the lists act after the dispatch";
  EXPECT_EQ(h.world().time().timeScale(), 0.0f) << "the dispatch ran (ExitGame pauses)";
}

// The menu is build scene 1 of the fixture's build list (four scenes), so a reload (an id from
// 100 up) and a load of scene 0 end in different scenes. The button is triggered directly: its
// load starts inside the call (the fader's loading routine takes its first step at once), so the
// load is seen before any frame could switch scenes and take the fader with the old scene. The
// switch itself then comes at the end of the next frame (waitForSceneReads).
TEST(ButtonHandler, SceneLoadsGoThroughTheFader) {
  struct Case {
    int sceneId;
    const char* sceneAfter;  // "Menu": no load starts (an index outside the build: fade only)
  } cases[] = {
      {0, "S0_Splash"}, {1000, "S1_MainMenu"}, {100, "S1_MainMenu"}, {99, "Menu"}, {-5, "Menu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sceneId);
    HarnessOptions options = FixtureOptions();
    options.waitForSceneReads = true;
    Harness h(options);
    ASSERT_TRUE(h.LoadSceneText(MenuScene(MenuButton("Btn_Go", 0,
                                                     R"(, "LoadScene": true, "SceneIdToLoad": )" +
                                                         std::to_string(c.sceneId)),
                                          false),
                                "Menu", 1))
        << h.lastError();
    h.Step();
    h.Find("Btn_Go")->Get<ButtonHandler>()->OnPointerClick(kEvent);
    const bool loads = std::string(c.sceneAfter) != "Menu";
    EXPECT_EQ(SceneFader::Instance().latestLoad() != nullptr, loads);
    h.Step();
    EXPECT_EQ(h.world().scenes().activeName(), c.sceneAfter);
  }
}

}  // namespace
}  // namespace tinwing::game::test
