// The image or video splash that opens the game and hands over to the scene at build index 1
// (the main menu) after a set time, at the video's end, or on a skip. It is shown once per run
// of the application: a splash enabled again after the hand-over hides its own object at once.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/video.h"

namespace tinwing::game {

class SplashHandler : public Component {
 public:
  static constexpr const char* kTypeName = "SplashHandler";

  enum class SplashTypes : int { Image = 0, Video = 1 };

  SplashTypes SplashType = SplashTypes::Image;
  Ref<SceneObject> GoSplashImage;         // the still image of an image splash
  Ref<tinwing::VideoPlayer> VideoPlayer;  // unset: the first player on this object or below
  bool CanSkip = false;                   // a click, tap or Enter hands over at once
  float ChangeSceneAfter = 5;             // seconds: image display time, or video playback time

  // Sets ChangeSceneAfter to the clip's length in seconds (nothing without a player).
  void GetVideoLength();
  // Hands over: marks the splash shown, logs "Change Scene" and loads build index 1.
  void ChangeScene();
  // One count-down step of the display time, by this frame's scaled time, stopping at 0.
  void CustomTimer();

  // Class-wide: the splash has handed over in this run of the application.
  static bool IsShown() { return isShown; }
  // Tests start each case as a fresh run of the application.
  static void ResetShownForTests() { isShown = false; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<SplashHandler>& b) {
    b.Field<&SplashHandler::SplashType>("SplashType")
        .Field<&SplashHandler::GoSplashImage>("GoSplashImage")
        .Field<&SplashHandler::VideoPlayer>("VideoPlayer")
        .Field<&SplashHandler::CanSkip>("CanSkip")
        .Field<&SplashHandler::ChangeSceneAfter>("ChangeSceneAfter");
  }

 private:
  // A video splash with a clip that opened; otherwise it runs on the display time alone.
  bool HasPlayableVideo() const;

  static inline bool isShown = false;
  float timerLifeSpan = 0;
};

}  // namespace tinwing::game

namespace tinwing {
template <>
struct EnumNames<game::SplashHandler::SplashTypes> {
  static constexpr const char* names[] = {"Image", "Video", nullptr};
};
}  // namespace tinwing
