// The scene-change service of a scene: it covers the screen with a full-screen image whose alpha
// it animates (a fade), loads the next scene in the background while a loading display (bar,
// wheel, percentage) shows the progress, lets the loaded scene become active once the screen is
// covered, and uncovers the screen with a fade-in when a scene starts.
//
// A scene that fades carries one SceneFader with its image in the content; a bare one (made by
// Instance() in a scene without one) has no image, shows no fade and still loads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/core/generic_singleton.h"
#include "platform/routine.h"
#include "platform/scene_loader.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

class SceneFader : public GenericSingleton<SceneFader> {
 public:
  static constexpr const char* kTypeName = "SceneFader";

  using FncDelegate = std::function<void()>;
  // Fade direction: FadeIn lowers the alpha to 0 (the scene shows), FadeOut raises it to 1.
  enum class FADE : int { FadeIn = 0, FadeOut = 1 };

  // Screen-transition callback: runs once, at the end of the next fade to alpha 0 that ends after
  // it was stored, and is then cleared. Empty until FncStartScreenTransition stores one.
  FncDelegate FncScreenTransitionDelegate;
  Ref<SceneObject> HolderData;  // the loading display: hidden while fading, shown once covered
  Ref<Image> ImgFader;          // full-screen image; its alpha is the fade. None: no fade runs
  Ref<Image> ImgProgressBar;    // optional: fill amount = load progress 0..1
  Ref<Image> ImgProgressWheel;  // optional: turned 50 degrees per frame while a load runs
  Ref<Text> TxtProgress;        // optional: the progress as "45 %"
  float FadeDuration = 1.5f;    // seconds (scaled time) of the fades the fader starts itself

  // Fades out while the named scene loads; its activation waits for the fade-out's end (or for
  // the load to be ready, when there is no image to fade). An empty or unknown name, or a load
  // of this fader's still under way: fade only.
  void LoadScene(const std::string& scName);
  // Fades out while the scene at build index `scId` loads; it activates as soon as it is loaded.
  // An index outside the build, or a load still under way: fade only.
  void LoadScene(int scId);
  void FncLoadScene(const std::string& scName) { LoadScene(scName); }
  void FncLoadScene(int scId) { LoadScene(scId); }
  // Starts one fade routine over `fadeDuration` seconds after `StartDelay` seconds. A fade-out
  // starts from alpha 0, a fade-in from the image's alpha now. No image: nothing. A new fade
  // never stops one already running.
  void Fade(FADE fadeDir, float fadeDuration, float StartDelay);
  void FncFade(FADE fadeDir, float fadeDuration, float StartDelay) {
    Fade(fadeDir, fadeDuration, StartDelay);
  }
  // Content's form of the loads: a scene name, or a build index written in digits.
  void LoadSceneByText(const std::string& argument);
  // Content's form of the fades: "FadeIn" or "FadeOut", optionally followed by the duration and
  // the start delay in seconds ("FadeOut 0.5 1"). The duration defaults to FadeDuration, the
  // delay to 0; another direction is a warning and no fade.
  void FadeByText(const std::string& argument);
  // Lets the latest load activate. No load yet: nothing.
  void ActivateScene();
  // Stores the callback and starts a fade-out over FadeDuration.
  void FncStartScreenTransition(FncDelegate fncScreenTransitionDelegate);
  // Shows or hides HolderData.
  void FncShowSceneFaderDataHolder(bool isOn);

  // The loading display's text for a progress of 0..1: its integer percentage, truncated, and
  // " %" (0.456 reads "45 %").
  static std::string ProgressText(float progress);

  // The latest load operation (empty before the first load, or when the platform refused it).
  const std::shared_ptr<SceneLoad>& latestLoad() const { return async; }

  void OnStart() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<SceneFader>& b) {
    b.Field<&SceneFader::HolderData>("HolderData")
        .Field<&SceneFader::ImgFader>("ImgFader")
        .Field<&SceneFader::ImgProgressBar>("ImgProgressBar")
        .Field<&SceneFader::ImgProgressWheel>("ImgProgressWheel")
        .Field<&SceneFader::TxtProgress>("TxtProgress")
        .Field<&SceneFader::FadeDuration>("FadeDuration")
        .Entry("FncLoadScene", EntryArgKind::String,
               [](SceneFader& f, const EntryArgs& a) { f.LoadSceneByText(a.argument); })
        .Entry("FncFade", EntryArgKind::String,
               [](SceneFader& f, const EntryArgs& a) { f.FadeByText(a.argument); })
        .Entry("ActivateScene", EntryArgKind::None,
               [](SceneFader& f, const EntryArgs&) { f.ActivateScene(); })
        // Content has no callback to give: the entry only starts the transition's fade-out.
        .Entry("FncStartScreenTransition", EntryArgKind::None,
               [](SceneFader& f, const EntryArgs&) { f.FncStartScreenTransition({}); })
        .Entry(
            "FncShowSceneFaderDataHolder", EntryArgKind::Bool,
            [](SceneFader& f, const EntryArgs& a) { f.FncShowSceneFaderDataHolder(a.AsBool()); });
  }

 private:
  Routine FadeCoroutine(float From, float To, float Duration, float StartDelay,
                        bool DisableOnFinish);
  Routine LoadNewScene(std::string name);
  Routine LoadNewScene(int scId);
  // One polling step of a loading routine; false once the operation is done (or missing).
  bool LoadingStep(const std::shared_ptr<SceneLoad>& load, bool releaseWhenReady);
  void RestoreTimeScale();
  // A load of this fader's has started and is not done yet (logged: the new request only fades).
  bool LoadUnderWay() const;

  float loadingProgress = 0;
  int sceneId = 0;
  std::string sceneName;
  std::shared_ptr<SceneLoad> async;
};

}  // namespace tinwing::game

namespace tinwing {
template <>
struct EnumNames<game::SceneFader::FADE> {
  static constexpr const char* names[] = {"FadeIn", "FadeOut", nullptr};
};
}  // namespace tinwing
