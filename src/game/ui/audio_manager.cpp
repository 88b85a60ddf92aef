/*
 * Passes volume levels to the mixer, pauses the music source and switches the mixer between two
 * snapshots. Content calls the four setters through the entries registered in Describe, and the
 * per-frame pass feeds the O key into the same snapshot switch. With the mixer or the music source
 * unset, the calls that use it do nothing.
 */
#include "game/ui/audio_manager.h"

#include "platform/world.h"

namespace tinwing::game {

void AudioManager::Describe(TypeBuilder<AudioManager>& b) {
  b.Field<&AudioManager::AM_Main>("AM_Main")
      .Field<&AudioManager::AMS_Paused>("AMS_Paused")
      .Field<&AudioManager::AMS_Unpaused>("AMS_Unpaused")
      .Field<&AudioManager::AS_Music>("AS_Music")
      .Field<&AudioManager::AS_Random>("AS_Random");
  // The volume entries are wired to sliders: the level is the slider's new value.
  b.Entry("FncChangeMusicVolume", EntryArgKind::None,
          [](AudioManager& m, const EntryArgs& a) { m.FncChangeMusicVolume(a.value); })
      .Entry("FncChangeSfxVolume", EntryArgKind::None,
             [](AudioManager& m, const EntryArgs& a) { m.FncChangeSfxVolume(a.value); })
      .Entry("FncPauseMusic", EntryArgKind::Bool,
             [](AudioManager& m, const EntryArgs& a) { m.FncPauseMusic(a.AsBool()); })
      .Entry("FncGamePaused", EntryArgKind::Bool,
             [](AudioManager& m, const EntryArgs& a) { m.FncGamePaused(a.AsBool()); });
}

void AudioManager::FncChangeMusicVolume(float val) {
  if (AM_Main) AM_Main->SetFloat("MusicVol", val);
}

void AudioManager::FncChangeSfxVolume(float val) {
  if (AM_Main) AM_Main->SetFloat("SfxVol", val);
}

void AudioManager::FncPauseMusic(bool isOn) {
  if (!AS_Music) return;
  if (isOn)
    AS_Music->Pause();
  else
    AS_Music->UnPause();
}

void AudioManager::FncGamePaused(bool isPaused) {
  // A time scale of 0 outweighs the argument: FncGamePaused(false) in a frozen game still picks
  // the paused snapshot.
  const bool paused = isPaused || world().time().timeScale() == 0.0f;
  (paused ? AMS_Paused : AMS_Unpaused).TransitionTo(0);
}

void AudioManager::OnFrame() {
  if (!world().input().GetKeyDown(Key::O)) return;
  isGamePaused = !isGamePaused;
  // Sends the key's own flag, so after a pause from elsewhere the first press may send true again.
  FncGamePaused(isGamePaused);
}

}  // namespace tinwing::game
