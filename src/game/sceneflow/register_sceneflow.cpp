#include "game/sceneflow/register_sceneflow.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "engine/type_registry.h"
#include "game/sceneflow/scene_fader.h"
#include "game/sceneflow/splash_handler.h"
#include "game/sceneflow/video_splash_handler.h"
#include "platform/entry_points.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "FncLoadScene" takes a scene name, or a build index written in digits.
void LoadByText(SceneFader& fader, const std::string& argument) {
  if (AllDigits(argument))
    fader.FncLoadScene(std::stoi(argument));
  else
    fader.FncLoadScene(argument);
}

// "FncFade" takes "FadeIn" or "FadeOut", optionally followed by the duration and the start delay
// in seconds: "FadeOut 0.5 1". The duration defaults to the fader's FadeDuration, the delay to 0.
void FadeByText(SceneFader& fader, const std::string& argument) {
  std::istringstream in(argument);
  std::string direction;
  in >> direction;
  float duration = fader.FadeDuration;
  float delay = 0;
  if (!(in >> duration)) duration = fader.FadeDuration;
  if (!(in >> delay)) delay = 0;
  if (direction == "FadeIn")
    fader.FncFade(SceneFader::FADE::FadeIn, duration, delay);
  else if (direction == "FadeOut")
    fader.FncFade(SceneFader::FADE::FadeOut, duration, delay);
  else
    LogWarning("SceneFader.FncFade: \"" + argument + "\" is not FadeIn or FadeOut; no fade");
}

}  // namespace

void RegisterSceneflowTypes(TypeRegistry& r) {
  r.RegisterComponent<SceneFader>();
  r.RegisterComponent<SplashHandler>();
  r.RegisterComponent<VarnoScripts::VideoSplashHandler>();

  EntryPoints::Register<SceneFader>(
      "FncLoadScene", EntryArgKind::String,
      [](SceneFader& f, const EntryArgs& a) { LoadByText(f, a.argument); });
  EntryPoints::Register<SceneFader>(
      "FncFade", EntryArgKind::String,
      [](SceneFader& f, const EntryArgs& a) { FadeByText(f, a.argument); });
  EntryPoints::Register<SceneFader>("ActivateScene", EntryArgKind::None,
                                    [](SceneFader& f, const EntryArgs&) { f.ActivateScene(); });
  // Content has no callback to give: the entry only starts the transition's fade-out.
  EntryPoints::Register<SceneFader>(
      "FncStartScreenTransition", EntryArgKind::None,
      [](SceneFader& f, const EntryArgs&) { f.FncStartScreenTransition({}); });
  EntryPoints::Register<SceneFader>(
      "FncShowSceneFaderDataHolder", EntryArgKind::Bool,
      [](SceneFader& f, const EntryArgs& a) { f.FncShowSceneFaderDataHolder(a.AsBool()); });
}

}  // namespace tinwing::game
