// The audio service of a scene: the levels of the music and effects channels, and the mixer's
// paused / unpaused snapshots that follow the game's pause. The O key toggles the audio pause.
#pragma once

#include <memory>

#include "game/core/generic_singleton.h"
#include "platform/audio.h"

namespace tinwing::game {

class AudioManager : public GenericSingleton<AudioManager> {
 public:
  static constexpr const char* kTypeName = "AudioManager";

  std::shared_ptr<AudioMixer> AM_Main;  // exposes the levels "MusicVol" and "SfxVol" (dB)
  MixerSnapshot AMS_Paused;             // mixer state while the game is paused
  MixerSnapshot AMS_Unpaused;           // mixer state while the game runs
  Ref<AudioSource> AS_Music;            // the music player
  Ref<AudioSource> AS_Random;           // a second source for the content

  // Sets the music level in decibels (0 nominal, -80 silent). A mixer without the level ignores it.
  void FncChangeMusicVolume(float val);
  // Sets the effects level in decibels likewise.
  void FncChangeSfxVolume(float val);
  // true pauses the music source, false resumes it from where it stood.
  void FncPauseMusic(bool isOn);
  // Switches the mixer at once to the paused snapshot when `isPaused` or the time scale is 0,
  // else to the unpaused one.
  void FncGamePaused(bool isPaused);

  void OnFrame() override;

  static void Describe(TypeBuilder<AudioManager>& b);

 private:
  bool isGamePaused = false;  // last state of the O-key toggle; does not follow the game's pause
};

}  // namespace tinwing::game
