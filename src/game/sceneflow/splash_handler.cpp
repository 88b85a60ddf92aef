/*
 * Runs a splash from display to hand-over. Creation shows the image or the video, enabling arms a
 * countdown, and each frame tests for a skip, then for the clip's end or, without a playable clip,
 * for the end of the countdown. All these paths end in ChangeScene, which sets the class-wide
 * isShown flag and asks SceneFader for the next scene.
 */
#include "game/sceneflow/splash_handler.h"

#include <cmath>
#include <cstdint>

#include "game/sceneflow/scene_fader.h"
#include "game/sceneflow/splash_skip.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

constexpr int kMainMenuBuildIndex = 1;
// A video counts as ended this close to its clip's end.
constexpr double kEndMargin = 0.2;

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

std::string SplashHandler::CheckFields() const {
  // Zero and negative values pass; an image splash then hands over in its first frame.
  if (!std::isfinite(ChangeSceneAfter)) return "ChangeSceneAfter: must be a number of seconds";
  return {};
}

void SplashHandler::OnCreate() {
  // The countdown uses scaled time, so a scale of 0 left by a paused game would hold it.
  world().time().SetTimeScale(1);
  world().screen().SetSleepTimeout(kSleepNever);
  switch (SplashType) {
    case SplashTypes::Image:
      if (GoSplashImage) GoSplashImage->SetActive(true);
      if (VideoPlayer) VideoPlayer->object().SetActive(false);
      break;
    case SplashTypes::Video:
      if (!VideoPlayer) VideoPlayer = object().GetInChildren<tinwing::VideoPlayer>(true);
      if (VideoPlayer) VideoPlayer->object().SetActive(true);
      break;
  }
}

void SplashHandler::OnEnable() {
  if (isShown) {
    object().SetActive(false);
    return;
  }
  // Enabling again before the hand-over restarts the full countdown.
  timerLifeSpan = ChangeSceneAfter;
  if (SplashType == SplashTypes::Video && VideoPlayer) VideoPlayer->SetEnabled(true);
}

void SplashHandler::OnDisable() {
  if (SplashType == SplashTypes::Video && VideoPlayer) VideoPlayer->SetEnabled(false);
}

void SplashHandler::CustomTimer() {
  if (timerLifeSpan > 0) {
    timerLifeSpan -= world().time().deltaTime();
    if (timerLifeSpan <= 0) timerLifeSpan = 0;
  }
}

bool SplashHandler::HasPlayableVideo() const {
  return VideoPlayer && VideoPlayer->prepared() && !VideoPlayer->failed();
}

void SplashHandler::OnFrame() {
  // Counts under a playing clip too: one that fails 3 s into a 5 s display time leaves 2 s to
  // wait.
  CustomTimer();
  if (isShown) return;

  if (CanSkip && SplashSkipPressed(world().input())) {
    if (SplashType == SplashTypes::Video) {
      if (VideoPlayer) VideoPlayer->object().SetActive(false);
    } else if (GoSplashImage) {
      GoSplashImage->SetActive(false);
    }
    ChangeScene();
    return;  // one hand-over per frame: the end tests below must not request a second load
  }

  // A video splash whose clip is missing or failed to play runs on the display time, like an
  // image splash, rather than waiting for an end that never comes.
  if (SplashType == SplashTypes::Video && HasPlayableVideo()) {
    const tinwing::VideoPlayer& player = *VideoPlayer;
    const bool pastTime = !isShown && player.time() > ChangeSceneAfter;
    // With 300 frames the last index is 299; a count of 0 gives -1, so frame 0 already passes.
    const bool lastFrame =
        static_cast<int32_t>(player.frame()) >= static_cast<int32_t>(player.frameCount()) - 1;
    // A clip of 10 s ends at 9.8 s.
    const bool nearEnd = player.time() >= player.length() - kEndMargin;
    if (pastTime || lastFrame || nearEnd) {
      LogInfo(std::string(TrueFalse(pastTime)) + " | " + TrueFalse(lastFrame) + " | " +
              TrueFalse(nearEnd));
      ChangeScene();
    }
    return;
  }
  if (timerLifeSpan <= 0) ChangeScene();
}

void SplashHandler::GetVideoLength() {
  // A countdown already armed keeps its old value; only the playback limit changes at once.
  if (VideoPlayer) ChangeSceneAfter = static_cast<float>(VideoPlayer->length());
}

void SplashHandler::ChangeScene() {
  // Makes later frames return early while the fader works.
  isShown = true;
  LogInfo("Change Scene");
  // The index overload lets the scene activate once loaded, without waiting for the fade-out.
  SceneFader::Instance().LoadScene(kMainMenuBuildIndex);
}

}  // namespace tinwing::game
