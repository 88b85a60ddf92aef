// The splash handlers: the image splash's time-out and skip, the video splash's three end tests
// and their log line, the video fade handler's fade-out frames and skip, the class-wide "shown"
// flags, and splashes with no video to play.
#include <gtest/gtest.h>

#include <string>

#include "game/sceneflow/splash_handler.h"
#include "game/sceneflow/video_splash_handler.h"
#include "platform/log.h"
#include "sceneflow_test_util.h"

namespace tinwing::game::test {
namespace {

using VarnoScripts::VideoSplashHandler;

// A two-second test clip of 60 frames at 30 frames per second, made by the build.
constexpr const char* kClip = R"({"asset": "video/test_2s.mp4"})";

class SplashTest : public ::testing::Test {
 protected:
  // Each case is a fresh run of the application.
  void SetUp() override {
    SplashHandler::ResetShownForTests();
    VideoSplashHandler::ResetShownForTests();
  }

  // Loads a splash scene (build index 0) made of `objects`.
  void LoadSplash(const std::string& objects) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [)" + objects + "]}", "S0_Splash", 0))
        << h.lastError();
  }
  // SplashHandler loads build index 1, not held: with scene switches at a fixed frame the menu's
  // place in the build is active at the end of the hand-over frame.
  bool HandedOver() { return h.world().scenes().activeBuildIndex() == 1; }
  // The fader's latest load: set once the handler has asked for the menu by name (held).
  bool Requested() {
    auto fader = SceneFader::Existing();
    return fader && fader->latestLoad() != nullptr;
  }
  int Count(const std::string& line) {
    const std::string log = LogText(h);
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  Harness h{SceneflowOptions()};
};

std::string ImageSplash(const std::string& fields) {
  return R"({"id": "img", "name": "SplashImage", "active": false},
    {"name": "Splash", "components": [{"type": "SplashHandler", "fields": {"GoSplashImage": {"ref": "img"})" +
         fields + "}}]}";
}

TEST_F(SplashTest, AnImageSplashShowsItsImageAndHandsOverAfterItsTime) {
  struct Case {
    float after;
    int framesBefore;  // frames of 1/8 s that pass without a hand-over
  } cases[] = {{0, 0}, {0.5f, 3}, {1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    SetUp();
    LoadSplash(ImageSplash(R"(, "ChangeSceneAfter": )" + std::to_string(c.after)));
    EXPECT_TRUE(h.FindAny("SplashImage")->activeSelf()) << "shown when created";
    EXPECT_EQ(h.world().screen().sleepTimeout(), kSleepNever);
    h.Step(c.framesBefore, kEighth);
    EXPECT_FALSE(HandedOver());
    EXPECT_FALSE(SplashHandler::IsShown());
    h.Step(1, kEighth);
    EXPECT_TRUE(HandedOver());
    EXPECT_TRUE(SplashHandler::IsShown());
  }
  EXPECT_EQ(Count("Change Scene"), 3);
}

TEST_F(SplashTest, ASkipHidesTheImageAndHandsOverInTheSameFrame) {
  struct Case {
    const char* what;
    bool pointer;
  } cases[] = {{"a click or tap", true}, {"Enter or a controller's A", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    LoadSplash(ImageSplash(R"(, "CanSkip": true, "ChangeSceneAfter": 30)"));
    h.Step(2, kEighth);
    SceneObject* image = h.FindAny("SplashImage");
    if (c.pointer)
      h.input().SetPointer({10, 10}, true);
    else
      h.input().SetKey(Key::Enter, true);
    // The handler's pass of the press frame, run by hand: the scene switch at the frame's end
    // would remove the image before it could be looked at.
    h.FindAny("Splash")->Get<SplashHandler>()->OnFrame();
    EXPECT_FALSE(image->activeSelf());
    EXPECT_TRUE(SplashHandler::IsShown());
    h.Step(1, kEighth);
    EXPECT_TRUE(HandedOver());
    h.input().Reset();
  }
}

TEST_F(SplashTest, AnImageSplashThatCannotBeSkippedIgnoresPresses) {
  LoadSplash(ImageSplash(R"(, "ChangeSceneAfter": 30)"));
  h.input().SetPointer({10, 10}, true);
  h.input().SetKey(Key::Enter, true);
  h.Step(2, kEighth);
  EXPECT_FALSE(HandedOver());
  EXPECT_TRUE(h.FindAny("SplashImage")->activeSelf());
}

TEST_F(SplashTest, OnceShownASplashEnabledAgainHidesItselfAndStaysQuiet) {
  LoadSplash(ImageSplash(R"(, "ChangeSceneAfter": 0)"));
  h.Step(1, kEighth);
  ASSERT_TRUE(SplashHandler::IsShown());
  ASSERT_TRUE(HandedOver());
  // Back at the splash later in the same run: it does not hand over again.
  LoadSplash(ImageSplash(R"(, "ChangeSceneAfter": 0)"));
  EXPECT_FALSE(h.FindAny("Splash")->activeSelf());
  h.Step(3, kEighth);
  EXPECT_EQ(h.world().scenes().activeBuildIndex(), 0);
  EXPECT_EQ(Count("Change Scene"), 1);
}

// Clip of 2 s: playback within 0.2 s of its end, its last frame, or ChangeSceneAfter passed.
TEST_F(SplashTest, AVideoSplashEndsByItsFirstEndTestAndLogsAllThree) {
  struct Case {
    float changeAfter;
    const char* line;
    double earliest, latest;  // playback time of the hand-over
  } cases[] = {
      {5, "False | False | True", 1.8, 1.8 + 1 / 60.0},
      {1, "True | False | False", 1.0, 1.0 + 1 / 60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    const int handOvers = Count("Change Scene");
    LoadSplash(std::string(R"({"name": "Splash", "components": [
      {"type": "SplashHandler", "fields": {"SplashType": "Video", "ChangeSceneAfter": )") +
               std::to_string(c.changeAfter) + R"(}}],
      "children": [{"name": "Video", "components": [{"type": "VideoPlayer", "fields": {"clip": )" +
               kClip + "}}]}]}");
    const VideoPlayer* player = h.FindAny("Video")->Get<VideoPlayer>();
    double playedAtHandOver = -1;
    for (int i = 0; i < 300 && playedAtHandOver < 0; ++i) {
      const double played = player->time();
      h.Step(1, 1 / 60.0f);
      // The handler tests the playback time the video reached in the frame before.
      if (HandedOver()) playedAtHandOver = played;
    }
    ASSERT_GE(playedAtHandOver, 0);
    EXPECT_GE(playedAtHandOver, c.earliest);
    EXPECT_LE(playedAtHandOver, c.latest);
    EXPECT_EQ(Count(c.line), 1) << LogText(h);
    EXPECT_EQ(Count("Change Scene"), handOvers + 1);
  }
}

TEST_F(SplashTest, AVideoSplashWithNoVideoRunsOnItsDisplayTime) {
  LoadSplash(R"({"name": "Splash", "components": [
    {"type": "SplashHandler", "fields": {"SplashType": "Video", "ChangeSceneAfter": 0.5}}]})");
  h.Step(3, kEighth);
  EXPECT_FALSE(HandedOver());
  h.Step(1, kEighth);
  EXPECT_TRUE(HandedOver());
}

// A fader with its cover image and a long fade, as the shipped splash has: a request by name is
// held for the whole test instead of switching scenes under it.
constexpr const char* kCoverFader = R"(,
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "cover", "name": "Fader", "components": [{"type": "RectPlacement"},
                                                    {"type": "Image", "fields": {"color": [0, 0, 0, 0]}}]}]},
  {"name": "SceneFader", "components": [{"type": "SceneFader", "fields": {
    "ImgFader": {"ref": "cover"}, "FadeDuration": 30}}]})";

std::string VideoFadeSplash(const std::string& fields) {
  return std::string(R"({"name": "SplashVideo", "components": [
    {"type": "VideoPlayer", "fields": {"clip": )") +
         kClip + R"(}}, {"type": "VarnoScripts.VideoSplashHandler", "fields": {"FadeAfter": 0.5)" +
         fields + "}}]}" + kCoverFader;
}

// The default fade-out closes 5 x frame time of the distance per frame and snaps within 0.1:
// 27 frames at 60 per second, 13 at 30.
TEST_F(SplashTest, TheVideoFadeOutTakesItsFramesThenAsksForTheMenuByName) {
  struct Case {
    float dt;
    int frames;
  } cases[] = {{1 / 60.0f, 27}, {1 / 30.0f, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    SetUp();
    LoadSplash(VideoFadeSplash(""));
    VideoPlayer* player = h.FindAny("SplashVideo")->Get<VideoPlayer>();
    int fading = 0;
    for (int i = 0; i < 300 && !Requested(); ++i) {
      h.Step(1, c.dt);
      if (player->targetCameraAlpha < 1) ++fading;
    }
    ASSERT_TRUE(Requested());
    EXPECT_EQ(fading, c.frames);
    EXPECT_FLOAT_EQ(player->targetCameraAlpha, 0);
    EXPECT_TRUE(VideoSplashHandler::IsShown());
    EXPECT_FALSE(h.FindAny("SplashVideo")->activeSelf()) << "the video's object is hidden";
    EXPECT_FALSE(SceneFader::Existing()->latestLoad()->allowActivation())
        << "by name: held for the fader's fade-out";
  }
}

TEST_F(SplashTest, TheVideoFadeHandlerFadesInAndCutsOutWithSpeedZero) {
  LoadSplash(VideoFadeSplash(R"(, "FadeInSpeed": 4, "FadeOutSpeed": 0)"));
  VideoPlayer* player = h.FindAny("SplashVideo")->Get<VideoPlayer>();
  player->targetCameraAlpha = 0;
  h.Step(1, kEighth);
  EXPECT_FLOAT_EQ(player->targetCameraAlpha, 0.5f) << "half the distance at 4 x 1/8 s";
  h.Step(1, kEighth);
  EXPECT_FLOAT_EQ(player->targetCameraAlpha, 0.75f) << "not yet within 0.1 of 1";
  h.Step(1, kEighth);
  EXPECT_FLOAT_EQ(player->targetCameraAlpha, 0.875f);
  h.Step(1, kEighth);
  EXPECT_FLOAT_EQ(player->targetCameraAlpha, 1) << "0.9375 is within 0.1: snapped";
  // Past FadeAfter the speed-0 fade-out ends in the frame the end test fires.
  double playedBefore = 0;
  for (int i = 0; i < 20 && !Requested(); ++i) {
    playedBefore = player->time();
    h.Step(1, kEighth);
  }
  ASSERT_TRUE(Requested());
  // The handler sees the playback time the video reached in the frame before.
  EXPECT_GT(playedBefore, 0.5);
  EXPECT_LE(playedBefore - kEighth, 0.5) << "it fired in the first frame past FadeAfter";
  EXPECT_FLOAT_EQ(player->targetCameraAlpha, 0);
}

TEST_F(SplashTest, ASkipAsksForTheMenuAtOnceOnlyOnce) {
  // On an object of its own, the handler is not hidden by the skip; it must still stop there.
  LoadSplash(
      R"({"id": "video", "name": "Video", "components": [{"type": "VideoPlayer", "fields": {"clip": )" +
      std::string(kClip) + R"(}}]},
    {"name": "Handler", "components": [{"type": "VarnoScripts.VideoSplashHandler", "fields": {
      "videoPlayer": {"ref": "video"}, "CanSkipVideo": true, "FadeAfter": 0.5}}]})" +
      std::string(kCoverFader));
  h.Step(2, kEighth);
  h.input().SetPointer({5, 5}, true);
  h.Step(1, kEighth);
  ASSERT_TRUE(Requested());
  const auto first = SceneFader::Existing()->latestLoad();
  EXPECT_FALSE(h.FindAny("Video")->activeSelf());
  EXPECT_FALSE(VideoSplashHandler::IsShown()) << "a skip does not mark the splash shown";
  h.input().Reset();
  h.Step(20, kEighth);
  EXPECT_EQ(SceneFader::Existing()->latestLoad(), first) << "no second request for the menu";
}

TEST_F(SplashTest, AVideoFadeHandlerWithNoVideoAsksForTheMenuAtOnce) {
  LoadSplash(R"({"name": "Handler", "components": [{"type": "VarnoScripts.VideoSplashHandler"}]})" +
             std::string(kCoverFader));
  h.Step(1, kEighth);
  EXPECT_TRUE(Requested());
}

}  // namespace
}  // namespace tinwing::game::test
