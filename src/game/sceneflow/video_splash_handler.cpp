#include "game/sceneflow/video_splash_handler.h"

#include <algorithm>
#include <cstdint>

#include "game/core/constants.h"
#include "game/sceneflow/scene_fader.h"
#include "game/sceneflow/splash_skip.h"
#include "platform/world.h"

namespace tinwing::game::VarnoScripts {

void VideoSplashHandler::OnCreate() {
  if (!videoPlayer) videoPlayer = object().Get<VideoPlayer>();
  world().screen().SetSleepTimeout(kSleepNever);
}

void VideoSplashHandler::OnEnable() {
  if (isShown) {
    object().SetActive(false);
    return;
  }
  isStarting = true;
  isEnding = false;
  if (videoPlayer) videoPlayer->SetEnabled(true);
}

void VideoSplashHandler::OnDisable() {
  if (videoPlayer) videoPlayer->SetEnabled(false);
}

float VideoSplashHandler::Alpha() const { return videoPlayer ? videoPlayer->targetCameraAlpha : 0; }

void VideoSplashHandler::SetAlpha(float a) {
  if (videoPlayer) videoPlayer->targetCameraAlpha = a;
}

void VideoSplashHandler::RequestMenu() { SceneFader::Instance().LoadScene(Scenes::MainMenu); }

void VideoSplashHandler::OnFrame() {
  if (skipped) return;
  if (CanSkipVideo && SplashSkipPressed(world().input())) {
    if (videoPlayer) videoPlayer->object().SetActive(false);
    // A skip does not mark the splash shown; it ends this handler's work, so that a handler on
    // an object of its own does not request the menu a second time when its fade-out ends.
    skipped = true;
    RequestMenu();
    return;
  }
  if (isShown) return;

  // Without a clip that plays there is nothing to wait for: the fade-out begins at once.
  const bool playable = videoPlayer && videoPlayer->prepared() && !videoPlayer->failed();
  if (!playable) {
    isEnding = true;
  } else {
    const VideoPlayer& player = *videoPlayer;
    if ((player.time() > FadeAfter && !isEnding) ||
        static_cast<int32_t>(player.frame()) >= static_cast<int32_t>(player.frameCount()) - 1 ||
        player.time() >= player.length() - MinRequiredDiffToChange)
      isEnding = true;
  }
  FadeIn();
  FadeOut();
}

void VideoSplashHandler::FadeIn() {
  if (!isStarting) return;
  if (FadeInSpeed > 0) {
    const float dt = world().time().deltaTime();
    const float a = Alpha() + (StartAlphaValue - Alpha()) * std::min(1.0f, FadeInSpeed * dt);
    SetAlpha(a);
    if (a > StartAlphaValue - MinRequiredDiffToChange) {
      SetAlpha(StartAlphaValue);
      isStarting = false;
    }
    return;
  }
  SetAlpha(StartAlphaValue);
  isStarting = false;
}

void VideoSplashHandler::FadeOut() {
  if (!isEnding) return;
  if (FadeOutSpeed > 0) {
    const float dt = world().time().deltaTime();
    const float a = Alpha() + (EndAlphaValue - Alpha()) * std::min(1.0f, FadeOutSpeed * dt);
    SetAlpha(a);
    if (!(a < EndAlphaValue + MinRequiredDiffToChange)) return;
  }
  SetAlpha(EndAlphaValue);
  isShown = true;
  isEnding = false;
  RequestMenu();
  if (videoPlayer) videoPlayer->object().SetActive(false);
}

}  // namespace tinwing::game::VarnoScripts
