#include "game/sceneflow/scene_fader.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "platform/log.h"

namespace tinwing::game {

namespace {

// The wheel turns by a fixed angle per polled frame, not by time: it shows that frames still
// come, which is what a player waiting on a load wants to see.
constexpr float kWheelDegreesPerFrame = 50;
// With activation held the platform stops a load here; the scene is then read and ready.
constexpr float kLoadReadyProgress = 0.9f;

Color WithAlpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string SceneFader::CheckFields() const {
  if (!std::isfinite(FadeDuration) || FadeDuration < 0) return "FadeDuration: must be 0 or more";
  return {};
}

void SceneFader::OnStart() { Fade(FADE::FadeIn, FadeDuration, 0); }

void SceneFader::RestoreTimeScale() {
  // A paused game is unpaused, so that the fade, which runs on scaled time, can run.
  Time& time = world().time();
  if (time.timeScale() < 1) time.SetTimeScale(1);
}

bool SceneFader::LoadUnderWay() const {
  // The platform activates loads in the order they started, and a held one keeps the later ones
  // back: a second load would wait behind the first for ever, or switch scenes twice. So the
  // first request of a scene wins (a double press on a button asks twice).
  if (!async || async->done()) return false;
  LogWarning("SceneFader: a scene change is already under way; fading out only");
  return true;
}

void SceneFader::LoadScene(const std::string& scName) {
  sceneName = scName;
  Fade(FADE::FadeOut, FadeDuration, 0);
  RestoreTimeScale();
  if (sceneName.empty()) {
    LogWarning("SceneFader: no scene name given; fading out only");
    return;
  }
  if (LoadUnderWay()) return;
  StartRoutine(LoadNewScene(sceneName));
}

void SceneFader::LoadScene(int scId) {
  sceneId = scId;
  Fade(FADE::FadeOut, FadeDuration, 0);
  RestoreTimeScale();
  const int count = world().scenes().sceneCountInBuild();
  if (sceneId < 0 || sceneId >= count) {
    LogWarning("SceneFader: no scene with build index " + std::to_string(sceneId) +
               " (the build has " + std::to_string(count) + "); fading out only");
    return;
  }
  if (LoadUnderWay()) return;
  StartRoutine(LoadNewScene(sceneId));
}

void SceneFader::Fade(FADE fadeDir, float fadeDuration, float StartDelay) {
  if (!ImgFader) return;
  switch (fadeDir) {
    case FADE::FadeOut:
      // Always from 0: a fade-out started over a half-covered screen jumps clear first.
      StartRoutine(FadeCoroutine(0, 1, fadeDuration, StartDelay, false));
      break;
    case FADE::FadeIn:
      StartRoutine(FadeCoroutine(ImgFader->color.a, 0, fadeDuration, StartDelay, true));
      break;
  }
}

void SceneFader::ActivateScene() {
  if (async) async->SetAllowActivation(true);
}

void SceneFader::FncStartScreenTransition(FncDelegate fncScreenTransitionDelegate) {
  FncScreenTransitionDelegate = std::move(fncScreenTransitionDelegate);
  Fade(FADE::FadeOut, FadeDuration, 0);
}

void SceneFader::FncShowSceneFaderDataHolder(bool isOn) {
  if (HolderData) HolderData->SetActive(isOn);
}

// Every step re-tests the image and the holder: either may have been removed between frames
// (a load by build index can replace the scene before the fade is over), and then the fade ends
// without touching them.
Routine SceneFader::FadeCoroutine(float From, float To, float Duration, float StartDelay,
                                  bool DisableOnFinish) {
  if (StartDelay > 0) co_await WaitSeconds{StartDelay};
  if (!ImgFader) co_return;
  float t = 0;
  const Color col = ImgFader->color;
  ImgFader->SetEnabled(true);
  ImgFader->color = WithAlpha(col, From);
  if (HolderData) HolderData->SetActive(false);
  while (t < 1) {
    const float alpha = From + (To - From) * std::clamp(t, 0.0f, 1.0f);
    ImgFader->color = WithAlpha(col, alpha);
    // A duration of 0 (or less) shows From for this one frame and ends in the next step.
    t = Duration > 0 ? t + world().time().deltaTime() / Duration : 1;
    co_await NextFrame{};
    if (!ImgFader) co_return;
  }
  ImgFader->color = WithAlpha(col, To);
  ImgFader->SetEnabled(!DisableOnFinish);
  if (To >= 1) {
    if (async) async->SetAllowActivation(true);
    if (HolderData) HolderData->SetActive(true);
  }
  if (To <= 0 && FncScreenTransitionDelegate) {
    // Cleared before it runs, so it runs once, and a callback may store the next one.
    FncDelegate callback = std::move(FncScreenTransitionDelegate);
    FncScreenTransitionDelegate = nullptr;
    callback();
    Fade(FADE::FadeIn, FadeDuration, 0);
  }
}

std::string SceneFader::ProgressText(float progress) {
  // In float, as the bar shows it: 0.9f * 100 reads 90, where double arithmetic would give 89.
  return std::to_string(static_cast<int>(progress * 100.0f)) + " %";
}

bool SceneFader::LoadingStep(const std::shared_ptr<SceneLoad>& load, bool releaseWhenReady) {
  // The done test comes first, so the display keeps the last value shown before completion.
  if (!load || load->done()) return false;
  // A held load is normally released by the end of the fade-out. Without an image there is no
  // fade to end (or it ended early with its image), so the load goes ahead once it is ready.
  if (releaseWhenReady && !ImgFader && load->progress() >= kLoadReadyProgress)
    load->SetAllowActivation(true);
  loadingProgress = load->progress();
  if (ImgProgressBar) ImgProgressBar->SetFillAmount(loadingProgress);
  if (ImgProgressWheel) ImgProgressWheel->transform().Rotate({0, 0, kWheelDegreesPerFrame});
  if (TxtProgress) TxtProgress->text = ProgressText(loadingProgress);
  return true;
}

Routine SceneFader::LoadNewScene(std::string name) {
  std::shared_ptr<SceneLoad> load = world().scenes().LoadAsync(name);
  async = load;
  if (load) load->SetAllowActivation(false);
  while (LoadingStep(load, true)) co_await NextFrame{};
}

Routine SceneFader::LoadNewScene(int scId) {
  std::shared_ptr<SceneLoad> load = world().scenes().LoadAsync(scId);
  async = load;
  while (LoadingStep(load, false)) co_await NextFrame{};
}

void SceneFader::LoadSceneByText(const std::string& argument) {
  if (AllDigits(argument))
    LoadScene(std::stoi(argument));
  else
    LoadScene(argument);
}

void SceneFader::FadeByText(const std::string& argument) {
  std::istringstream in(argument);
  std::string direction;
  in >> direction;
  float duration = FadeDuration;
  float delay = 0;
  if (!(in >> duration)) duration = FadeDuration;
  if (!(in >> delay)) delay = 0;
  if (direction == "FadeIn")
    Fade(FADE::FadeIn, duration, delay);
  else if (direction == "FadeOut")
    Fade(FADE::FadeOut, duration, delay);
  else
    LogWarning("SceneFader.FncFade: \"" + argument + "\" is not FadeIn or FadeOut; no fade");
}

}  // namespace tinwing::game
