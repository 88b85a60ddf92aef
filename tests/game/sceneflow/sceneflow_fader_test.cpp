// The scene fader: the fade law (fade-out from 0, fade-in from the image's alpha, the end values),
// loads by name held until the screen is covered and loads by index not held, the loading
// display, bad loads that only fade, a fader without an image, a replaced scene's fade, and the
// screen-transition callback.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/log.h"
#include "game/sceneflow/sceneflow_test_util.h"

namespace tinwing::game::test {
namespace {

using FADE = SceneFader::FADE;

// Loads fader scene A and lets its opening fade-in (from alpha 0, 1 s) finish.
void LoadFadedA(Harness& h) {
  ASSERT_TRUE(h.LoadScene("S0_Splash")) << h.lastError();
  h.Step(10, kEighth);
  ASSERT_FALSE(FaderImage(h)->enabled()) << "the opening fade-in ends with the image disabled";
}

TEST(SceneFaderFade, AlphaRunsLinearlyFromItsStartToItsTarget) {
  struct Case {
    const char* what;
    FADE dir;
    float imageAlpha;  // what the image shows when the fade is asked for
    float duration;
    float delay;
    int frames;  // frames stepped after the call
    float alpha;
    bool enabled;
    bool holder;
  } cases[] = {
      {"fade-out: first frame from 0 over a half-covered screen", FADE::FadeOut, 0.6f, 1, 0, 0, 0,
       true, false},
      {"fade-out: one eighth", FADE::FadeOut, 0.6f, 1, 0, 1, 0.125f, true, false},
      {"fade-out: half way", FADE::FadeOut, 0.6f, 1, 0, 4, 0.5f, true, false},
      {"fade-out: one step short", FADE::FadeOut, 0.6f, 1, 0, 7, 0.875f, true, false},
      {"fade-out: covered, holder shown", FADE::FadeOut, 0.6f, 1, 0, 8, 1, true, true},
      {"fade-in: from the image's alpha", FADE::FadeIn, 0.6f, 1, 0, 0, 0.6f, true, false},
      {"fade-in: half way", FADE::FadeIn, 0.6f, 1, 0, 4, 0.3f, true, false},
      {"fade-in: clear, image disabled", FADE::FadeIn, 0.6f, 1, 0, 8, 0, false, false},
      {"fade-in from 0 holds 0", FADE::FadeIn, 0, 1, 0, 4, 0, true, false},
      {"fade-in from 0 then disables", FADE::FadeIn, 0, 1, 0, 8, 0, false, false},
      {"duration 0 shows From for one frame", FADE::FadeOut, 0.6f, 0, 0, 0, 0, true, false},
      {"duration 0 ends in the next step", FADE::FadeOut, 0.6f, 0, 0, 1, 1, true, true},
      {"negative duration ends like 0", FADE::FadeIn, 0.6f, -2, 0, 1, 0, false, false},
      {"delay: untouched while waiting", FADE::FadeOut, 0.6f, 1, 0.25f, 1, 0.6f, false, false},
      {"delay: starts from 0 once over", FADE::FadeOut, 0.6f, 1, 0.25f, 2, 0, true, false},
      {"delay: then runs", FADE::FadeOut, 0.6f, 1, 0.25f, 6, 0.5f, true, false},
      {"fade-out over 2 s: a quarter", FADE::FadeOut, 0, 2, 0, 4, 0.25f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(SceneflowOptions());
    LoadFadedA(h);
    Image* image = FaderImage(h);
    image->color.a = c.imageAlpha;
    SceneFader::Instance().Fade(c.dir, c.duration, c.delay);
    h.Step(c.frames, kEighth);
    EXPECT_FLOAT_EQ(FaderAlpha(h), c.alpha);
    EXPECT_EQ(image->enabled(), c.enabled);
    EXPECT_EQ(HolderShown(h), c.holder);
    // The colour itself is never faded, only its alpha.
    EXPECT_FLOAT_EQ(image->color.r, 0.1f);
    EXPECT_FLOAT_EQ(image->color.b, 0.3f);
  }
}

TEST(SceneFaderFade, EachSceneOpensWithAFadeInFromItsAuthoredAlpha) {
  Harness h(SceneflowOptions());
  ASSERT_TRUE(h.LoadScene("S1_MainMenu")) << h.lastError();  // cover authored at alpha 1
  EXPECT_FLOAT_EQ(FaderAlpha(h), 1);
  h.Step(1, kEighth);  // OnStart: the fade-in's first step shows 1
  EXPECT_FLOAT_EQ(FaderAlpha(h), 1);
  h.Step(4, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 0.5f);
  h.Step(4, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 0);
  EXPECT_FALSE(FaderImage(h)->enabled());
}

TEST(SceneFaderFade, PausedTimeHoldsAFadeAndLoadSceneUnpauses) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  h.world().time().SetTimeScale(0);
  h.Step(1, kEighth);  // a paused frame: the steps below start with no time
  SceneFader::Instance().Fade(FADE::FadeOut, 1, 0);
  h.Step(6, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 0) << "scaled time stands still";

  // A scene change always runs: the time scale is set back to 1 (and only raised, never lowered).
  SceneFader::Instance().LoadScene(99);
  EXPECT_EQ(h.world().time().timeScale(), 1);
  h.Step(4, kEighth);  // both fade-outs, started in paused frames, now advance together
  EXPECT_FLOAT_EQ(FaderAlpha(h), 0.375f);
  h.world().time().SetTimeScale(2);
  SceneFader::Instance().LoadScene(99);
  EXPECT_EQ(h.world().time().timeScale(), 2);
}

TEST(SceneFaderLoad, ByNameWaitsForTheScreenToBeCovered) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader::Instance().LoadScene("S1_MainMenu");
  ASSERT_TRUE(SceneFader::Instance().latestLoad());
  EXPECT_FALSE(SceneFader::Instance().latestLoad()->allowActivation());
  h.Step(7, kEighth);
  EXPECT_EQ(h.world().scenes().activeName(), "S0_Splash") << "held until the fade-out ends";
  EXPECT_NE(h.Find("MarkerA"), nullptr);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 0.875f);
  EXPECT_FALSE(HolderShown(h)) << "hidden while fading";
  // The display is refreshed underneath every frame.
  const std::string text = h.FindAny("Percent")->Get<Text>()->text;
  EXPECT_NE(text, "-");
  EXPECT_EQ(text.substr(text.size() - 2), " %");

  h.Step(1, kEighth);  // the fade-out ends: activation allowed, the switch at this frame's end
  EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
  EXPECT_NE(h.Find("MarkerB"), nullptr);
  EXPECT_EQ(h.Find("MarkerA"), nullptr);
  h.Step(1, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 1) << "the new scene's own fade-in starts from its cover";
}

TEST(SceneFaderLoad, ByIndexActivatesAsSoonAsLoadedAndTheOldFadeEndsQuietly) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader::Instance().LoadScene(1);
  EXPECT_TRUE(SceneFader::Instance().latestLoad()->allowActivation());
  const int problems = LogCount(LogLevel::Warning) + LogCount(LogLevel::Error);
  // The old scene, its fader and its half-run fade-out go at the end of this frame; the fade
  // must not reach the removed image or holder in the frames after.
  h.Step(1, kEighth);
  EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
  h.Step(12, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 0);
  EXPECT_FALSE(FaderImage(h)->enabled());
  EXPECT_EQ(LogCount(LogLevel::Warning) + LogCount(LogLevel::Error), problems);
}

TEST(SceneFaderLoad, ActivateSceneReleasesAHeldLoadEarlyAndDoesNothingBeforeALoad) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader::Instance().ActivateScene();  // no load yet
  h.Step(1, kEighth);
  EXPECT_EQ(h.world().scenes().activeName(), "S0_Splash");
  SceneFader::Instance().LoadScene("S1_MainMenu");
  h.Step(2, kEighth);
  EXPECT_EQ(h.world().scenes().activeName(), "S0_Splash");
  SceneFader::Instance().ActivateScene();
  h.Step(1, kEighth);
  EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
}

TEST(SceneFaderLoad, TheFirstOfTwoRequestsWinsAndTheSceneSwitchesOnce) {
  struct Case {
    const char* what;
    std::function<void(SceneFader&)> second;
  } cases[] = {
      {"the same scene again (a double press)",
       [](SceneFader& f) { f.LoadScene(std::string("S1_MainMenu")); }},
      {"another scene by name", [](SceneFader& f) { f.LoadScene(std::string("Bare")); }},
      {"another scene by index", [](SceneFader& f) { f.LoadScene(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(SceneflowOptions());
    LoadFadedA(h);
    SceneFader::Instance().LoadScene("S1_MainMenu");
    h.Step(2, kEighth);
    const auto first = SceneFader::Instance().latestLoad();
    c.second(SceneFader::Instance());
    EXPECT_EQ(SceneFader::Instance().latestLoad(), first);
    ASSERT_TRUE(StepUntil(h, [&] { return h.world().scenes().activeName() != "S0_Splash"; }));
    EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
    h.Step(20, kEighth);
    EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu") << "no second switch";
  }
}

// A load the build cannot serve fades out, unpauses and covers the screen with the loading
// display, and goes nowhere; each says why in the log.
TEST(SceneFaderLoad, BadRequestsOnlyFade) {
  struct Case {
    const char* what;
    std::function<void(SceneFader&)> request;
  } cases[] = {
      {"index below 0", [](SceneFader& f) { f.LoadScene(-1); }},
      {"index equal to the scene count", [](SceneFader& f) { f.LoadScene(4); }},
      {"empty name", [](SceneFader& f) { f.LoadScene(std::string()); }},
      {"name not in the build", [](SceneFader& f) { f.LoadScene(std::string("S9_Nowhere")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(SceneflowOptions());
    LoadFadedA(h);
    h.world().time().SetTimeScale(0);
    const int problems = LogCount(LogLevel::Warning) + LogCount(LogLevel::Error);
    c.request(SceneFader::Instance());
    EXPECT_GT(LogCount(LogLevel::Warning) + LogCount(LogLevel::Error), problems);
    EXPECT_EQ(h.world().time().timeScale(), 1);
    EXPECT_FALSE(SceneFader::Instance().latestLoad());
    h.Step(20, kEighth);
    EXPECT_EQ(h.world().scenes().activeName(), "S0_Splash");
    EXPECT_FLOAT_EQ(FaderAlpha(h), 1);
    EXPECT_TRUE(FaderImage(h)->enabled());
    EXPECT_TRUE(HolderShown(h));
  }
}

TEST(SceneFaderLoad, ABrokenSceneKeepsTheOldOneAndReportsTheFile) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader::Instance().LoadScene("Broken");
  ASSERT_TRUE(StepUntil(h, [&] { return SceneFader::Instance().latestLoad()->done(); }));
  EXPECT_TRUE(SceneFader::Instance().latestLoad()->failed());
  EXPECT_NE(h.engine().TakeLoadError().find("scenes/broken.json"), std::string::npos);
  EXPECT_NE(h.Find("MarkerA"), nullptr);
}

// Without an image there is no fade-out whose end would release a load by name: it goes ahead
// once it is ready instead of waiting for ever.
TEST(SceneFaderLoad, AFaderWithoutAnImageStillChangesScenes) {
  struct Case {
    const char* what;
    const char* sceneJson;  // empty: the build's "Bare" scene, which has no fader at all
  } cases[] = {
      {"a bare fader made on first use", ""},
      {"a fader in the content with no image",
       R"({"objects": [{"name": "F", "components": [{"type": "SceneFader"}]}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(SceneflowOptions());
    if (*c.sceneJson == 0)
      ASSERT_TRUE(h.LoadScene("Bare")) << h.lastError();
    else
      ASSERT_TRUE(h.LoadSceneText(c.sceneJson)) << h.lastError();
    h.Step(1, kEighth);
    SceneFader& fader = SceneFader::Instance();
    EXPECT_FALSE(fader.ImgFader);
    fader.LoadScene("S1_MainMenu");
    EXPECT_TRUE(StepUntil(h, [&] { return h.world().scenes().activeName() == "S1_MainMenu"; }));
  }
}

TEST(SceneFaderLoad, AnImageRemovedMidFadeEndsTheFadeAndTheLoadStillGoesThrough) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader::Instance().LoadScene("S1_MainMenu");
  h.Step(3, kEighth);
  h.world().Destroy(*h.FindAny("Fader"));
  h.Step(1, kEighth);
  ASSERT_EQ(h.FindAny("Fader"), nullptr);
  EXPECT_FALSE(HolderShown(h)) << "the ended fade leaves the holder alone";
  EXPECT_TRUE(StepUntil(h, [&] { return h.world().scenes().activeName() == "S1_MainMenu"; }));
}

TEST(SceneFaderLoad, AHolderRemovedMidFadeLeavesTheFadeToFinish) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader::Instance().Fade(FADE::FadeOut, 1, 0);
  h.Step(2, kEighth);
  h.world().Destroy(*h.FindAny("LoadingDisplay"));
  h.Step(8, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 1);
  EXPECT_EQ(h.FindAny("LoadingDisplay"), nullptr);
}

TEST(SceneFaderDisplay, ProgressReadsItsTruncatedPercentage) {
  struct Case {
    float progress;
    const char* text;
  } cases[] = {{0, "0 %"},   {0.456f, "45 %"}, {0.9f, "90 %"}, {0.999f, "99 %"},
               {1, "100 %"}, {0.01f, "1 %"},   {0.5f, "50 %"}, {0.0999f, "9 %"}};
  for (const Case& c : cases) EXPECT_EQ(SceneFader::ProgressText(c.progress), c.text) << c.progress;
}

// The wheel turns 50 degrees in every polled frame, whatever the frame rate, and the bar and text
// show the same progress.
TEST(SceneFaderDisplay, TheWheelTurnsFiftyDegreesPerFrameAtAnyFrameRate) {
  for (float dt : {1 / 30.0f, 1 / 60.0f, 1 / 144.0f}) {
    SCOPED_TRACE(dt);
    Harness h(SceneflowOptions());
    LoadFadedA(h);
    SceneFader::Instance().FadeDuration = 10;  // a long hold: the load keeps polling
    SceneFader::Instance().LoadScene("S1_MainMenu");
    h.Step(3, dt);  // the first poll ran inside LoadScene, then one per frame
    const float z = h.FindAny("Wheel")->transform().localEulerAngles().z;
    EXPECT_NEAR(std::fmod(z + 360, 360), 200, 0.01f);
    const float fill = h.FindAny("Bar")->Get<Image>()->fillAmount();
    EXPECT_GE(fill, 0);
    EXPECT_LE(fill, 0.9f);
    EXPECT_EQ(h.FindAny("Percent")->Get<Text>()->text, SceneFader::ProgressText(fill));
  }
}

TEST(SceneFaderTransition, TheCallbackRunsOnceAtTheEndOfTheNextFadeToClear) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader& fader = SceneFader::Instance();
  int calls = 0;
  fader.FncStartScreenTransition([&] { ++calls; });
  h.Step(9, kEighth);
  EXPECT_FLOAT_EQ(FaderAlpha(h), 1) << "the transition's fade-out covered the screen";
  EXPECT_EQ(calls, 0) << "a fade-out's end does not run it";
  fader.FncFade(FADE::FadeIn, 1, 0);
  h.Step(8, kEighth);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fader.FncScreenTransitionDelegate) << "cleared once it has run";
  h.Step(9, kEighth);  // the fade-in started after the callback
  fader.FncFade(FADE::FadeIn, 1, 0);
  h.Step(9, kEighth);
  EXPECT_EQ(calls, 1);
}

TEST(SceneFaderTransition, ACallbackMayStoreTheNextOne) {
  Harness h(SceneflowOptions());
  LoadFadedA(h);
  SceneFader& fader = SceneFader::Instance();
  int first = 0, second = 0;
  fader.FncScreenTransitionDelegate = [&] {
    ++first;
    SceneFader::Instance().FncScreenTransitionDelegate = [&] { ++second; };
  };
  fader.FncFade(FADE::FadeIn, 1, 0);
  h.Step(9, kEighth);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  h.Step(9, kEighth);  // the fade-in that follows a callback is the next fade to clear
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(SceneFaderContent, ANegativeFadeDurationIsALoadError) {
  Harness h(SceneflowOptions());
  EXPECT_FALSE(h.LoadSceneText(
      R"({"objects": [{"name": "F", "components": [{"type": "SceneFader", "fields": {"FadeDuration": -1}}]}]})"));
  EXPECT_NE(h.lastError().find("FadeDuration"), std::string::npos) << h.lastError();
}

}  // namespace
}  // namespace tinwing::game::test
