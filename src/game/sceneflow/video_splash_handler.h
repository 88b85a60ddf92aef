// A video splash that fades the video's opacity in and out and then asks the fader for the main
// menu by name, so the menu activates only once the screen is covered. Shown once per run of the
// application: enabled again after the hand-over, it hides its own object at once.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/video.h"

namespace tinwing::game::VarnoScripts {

class VideoSplashHandler : public Component {
 public:
  static constexpr const char* kTypeName = "VideoSplashHandler";

  Ref<VideoPlayer> videoPlayer;          // unset: the player on the same object
  bool CanSkipVideo = false;             // a click, tap or Enter requests the menu at once
  float FadeAfter = 5;                   // playback seconds after which the fade-out begins
  float FadeInSpeed = 0;                 // per second; 0 or less: full StartAlphaValue at once
  float FadeOutSpeed = 5;                // per second; 0 or less: the fade-out ends at once
  float StartAlphaValue = 1;             // opacity the fade-in reaches
  float EndAlphaValue = 0;               // opacity the fade-out reaches
  float MinRequiredDiffToChange = 0.1f;  // snap distance of both fades; end margin of the clip

  // One step of each fade (the per-frame pass runs fade-in, then fade-out).
  void FadeIn();
  void FadeOut();

  static bool IsShown() { return isShown; }
  static void ResetShownForTests() { isShown = false; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

  static void Describe(TypeBuilder<VideoSplashHandler>& b) {
    b.Field<&VideoSplashHandler::videoPlayer>("videoPlayer")
        .Field<&VideoSplashHandler::CanSkipVideo>("CanSkipVideo")
        .Field<&VideoSplashHandler::FadeAfter>("FadeAfter")
        .Field<&VideoSplashHandler::FadeInSpeed>("FadeInSpeed")
        .Field<&VideoSplashHandler::FadeOutSpeed>("FadeOutSpeed")
        .Field<&VideoSplashHandler::StartAlphaValue>("StartAlphaValue")
        .Field<&VideoSplashHandler::EndAlphaValue>("EndAlphaValue")
        .Field<&VideoSplashHandler::MinRequiredDiffToChange>("MinRequiredDiffToChange");
  }

 private:
  float Alpha() const;
  void SetAlpha(float a);
  void RequestMenu();

  static inline bool isShown = false;
  bool isStarting = true;
  bool isEnding = false;
  bool skipped = false;  // a skip already requested the menu: nothing more to do
};

}  // namespace tinwing::game::VarnoScripts
