// AudioSource and PlayClipAtPoint: thin front ends over the audio system, which holds the voices.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_system.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing {

namespace {

// Returns null when no audio system is installed, so each caller tests the result. The fixed key
// makes all sources share one warning.
AudioSystem* SystemOf(const Component& c) {
  AudioSystem* s = c.world().Subsystem<AudioSystem>();
  if (!s)
    LogWarningOnce("audio-not-installed",
                   "sound is not installed in this engine; audio sources stay silent");
  return s;
}

}  // namespace

// Starts the main voice from the beginning, replacing the one this source had. One-shots already
// sounding go on.
void AudioSource::Play() {
  if (!activeAndEnabled()) {
    LogWarningOnce(
        "audio-play-disabled:" + object().name(),
        "audio source on \"" + object().name() + "\" is disabled or inactive; Play ignored");
    return;
  }
  if (!clip) {
    LogWarningOnce("audio-no-clip:" + object().name(),
                   "audio source on \"" + object().name() + "\" has no clip to play");
    return;
  }
  if (AudioSystem* s = SystemOf(*this)) s->StartVoice(*this, clip, true, 1.0f);
}

// Adds a voice beside the main one, so calls overlap until the limits in AudioSystem::MakeRoom cut
// the oldest.
void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!activeAndEnabled()) {
    LogWarningOnce(
        "audio-play-disabled:" + object().name(),
        "audio source on \"" + object().name() + "\" is disabled or inactive; PlayOneShot ignored");
    return;
  }
  if (!oneShot) {
    LogWarningOnce("audio-no-oneshot:" + object().name(),
                   "PlayOneShot on \"" + object().name() + "\" without a clip");
    return;
  }
  // A bad scale still starts a voice, but a silent one that counts in playing() until its clip
  // ends.
  if (!std::isfinite(volumeScale) || volumeScale < 0) volumeScale = 0;
  if (AudioSystem* s = SystemOf(*this)) s->StartVoice(*this, oneShot, false, volumeScale);
}

// Ends one-shots as well as the main voice.
void AudioSource::Stop() {
  if (AudioSystem* s = SystemOf(*this)) s->StopVoices(*this);
}

// Marks only the voices that exist now. One started later is not paused, so playing() and paused()
// can both be true.
void AudioSource::Pause() {
  if (AudioSystem* s = SystemOf(*this)) s->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* s = SystemOf(*this)) s->SetPaused(*this, false);
}

bool AudioSource::playing() const {
  AudioSystem* s = SystemOf(*this);
  return s && s->CountVoices(*this, true) > 0;
}

bool AudioSource::paused() const {
  AudioSystem* s = SystemOf(*this);
  return s && s->HasPausedVoice(*this);
}

int AudioSource::voiceCount() const {
  AudioSystem* s = SystemOf(*this);
  return s ? s->CountVoices(*this, false) : 0;
}

float AudioSource::time() const {
  AudioSystem* s = SystemOf(*this);
  // The -1 for "no main voice" becomes 0 here, so a caller cannot tell it from a clip at its
  // start. One-shots are not considered.
  double t = s ? s->MainPosition(*this) : -1;
  return t < 0 ? 0.0f : static_cast<float>(t);
}

// Moves the main voice only, and has no effect without one. The system clamps the time to the
// clip's length.
void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  if (AudioSystem* s = SystemOf(*this)) s->SetMainPosition(*this, seconds);
}

void AudioSource::OnStart() {
  if (playOnStart) Play();
}

void AudioSource::OnEnable() {
  // The first enable comes before the start and is left to OnStart; otherwise the sound would be
  // started twice. Later enables play it again from the beginning.
  if (started() && playOnStart) Play();
}

void AudioSource::OnDisable() {
  // Asks the world directly instead of through SystemOf, so shutting down a source without sound
  // installed logs no warning.
  if (AudioSystem* s = world().Subsystem<AudioSystem>()) s->StopVoices(*this);
}

void AudioSource::OnDestroy() {
  if (AudioSystem* s = world().Subsystem<AudioSystem>()) s->StopVoices(*this);
}

// Returns the first problem found, or an empty string when the fields are usable.
std::string AudioSource::CheckFields() const {
  if (!std::isfinite(volume) || volume < 0) return "volume: expected a gain of 0 or more";
  if (!std::isfinite(pitch) || pitch <= 0) return "pitch: expected a playback speed above 0";
  // Both comparisons are false for NaN, so the negated form rejects it too.
  if (!(spatialBlend >= 0 && spatialBlend <= 1)) return "spatialBlend: expected 0..1";
  if (!std::isfinite(minDistance) || minDistance <= 0)
    return "minDistance: expected a distance above 0";
  if (!std::isfinite(maxDistance) || maxDistance < minDistance)
    return "maxDistance: expected a distance of at least minDistance";
  if (output.mixer && !output.group.empty() && output.mixer->FindGroup(output.group) < 0)
    return "output: mixer " + output.mixer->path() + " has no group \"" + output.group + "\"";
  return {};
}

void AudioSource::Describe(TypeBuilder<AudioSource>& b) {
  b.Field<&AudioSource::clip>("clip")
      .Field<&AudioSource::volume>("volume")
      .Field<&AudioSource::pitch>("pitch")
      .Field<&AudioSource::loop>("loop")
      .Field<&AudioSource::playOnStart>("playOnStart")
      .Field<&AudioSource::mute>("mute")
      .Field<&AudioSource::output>("output")
      .Field<&AudioSource::spatialBlend>("spatialBlend")
      .Field<&AudioSource::minDistance>("minDistance")
      .Field<&AudioSource::maxDistance>("maxDistance");
}

// Plays a clip from a temporary object that is destroyed once its sound ends. The returned source
// may be one that an earlier call made, and it should not be kept past the end of the sound.
AudioSource* PlayClipAtPoint(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                             float volume, const MixerGroupRef* output) {
  if (!clip) {
    LogWarningOnce("audio-clip-at-point", "PlayClipAtPoint without a clip");
    return nullptr;
  }
  AudioSystem* system = world.Subsystem<AudioSystem>();
  if (!system) {
    LogWarningOnce("audio-not-installed",
                   "sound is not installed in this engine; audio sources stay silent");
    return nullptr;
  }
  const float level = std::isfinite(volume) && volume > 0 ? volume : 0;
  std::vector<AudioSource*> same;
  system->TemporariesPlaying(*clip, same);
  for (AudioSource* s : same)
    if (s->time() < kClipAtPointJoinSeconds) {
      s->volume = std::max(s->volume, level);
      return s;
    }
  // The new sound takes over: the older copies fade out (within one device block) and end
  // silently.
  for (AudioSource* s : same) s->volume = 0;
  SceneObject& object = world.CreateObject("One shot audio");
  object.transform().SetPosition(position);
  AudioSource* source = object.Add<AudioSource>();
  // Play is called directly below; left on, OnStart would start the clip a second time.
  source->playOnStart = false;
  source->clip = clip;
  source->volume = level;
  source->spatialBlend = 1;
  source->output = output ? *output : system->DefaultOutput();
  if (source->output.mixer) {
    source->minDistance = source->output.mixer->pointMinDistance;
    // A mixer's minimum distance may exceed the source's maximum, and CheckFields demands max >=
    // min.
    source->maxDistance = std::max(source->maxDistance, source->minDistance);
  }
  source->Play();
  // From here the system owns the object's removal. If Play started no voice, as with an empty
  // clip, the next Advance destroys it.
  system->AddTemporary(object);
  return source;
}

}  // namespace tinwing
