/*
 * Keeps the list of sounding voices and moves it forward once per frame. Sources add, pause and
 * seek voices between frames; Advance then steps the mixers and positions, drops what has ended,
 * computes gains and publishes the result to the device if there is one. Voices refer to their
 * source weakly and share ownership of their clip. The voice list has no lock and belongs to the
 * main thread, while the mixer list is guarded because loaders add to it.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/type_registry.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing {

AudioSystem::AudioSystem(Engine& engine, const TypeRegistry& registry)
    : engine_(engine), registry_(registry) {}

AudioSystem::~AudioSystem() {
  // Stop the device before the clips it reads go away.
  output_.reset();
}

// Must run before a voice is added. It first keeps the source within its own one-shot limit, then
// the whole list within kMaxVoices; a voice freed by the first step can make the second
// unnecessary.
void AudioSystem::MakeRoom(const AudioSource& source) {
  int oneShots = 0;
  for (const Voice& v : voices_)
    if (v.owner == &source && !v.main) ++oneShots;
  if (oneShots >= AudioSource::kMaxOneShots) {
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [&](const Voice& v) { return v.owner == &source && !v.main; });
    voices_.erase(it);
  }
  if (static_cast<int>(voices_.size()) >= kMaxVoices) {
    // Voices are kept in start order, so the first one-shot is the oldest.
    auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.main; });
    // With nothing but main voices left, the oldest of those is cut.
    if (it == voices_.end()) it = voices_.begin();
    LogWarningOnce("audio-voice-limit",
                   "more than " + std::to_string(kMaxVoices) +
                       " sounds at once; the oldest ones give way to new ones");
    voices_.erase(it);
  }
}

void AudioSystem::StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool main,
                             float volumeScale) {
  // Returning before the erase below means an empty clip leaves the previous main voice playing.
  if (!clip || clip->frameCount() == 0) return;
  if (main) {
    // Done before MakeRoom, so the replaced voice does not count towards the limit and push out
    // another sound.
    std::erase_if(voices_, [&](const Voice& v) { return v.owner == &source && v.main; });
  }
  MakeRoom(source);
  Voice v;
  v.id = nextId_++;
  v.source = Ref<AudioSource>(source);
  v.owner = &source;
  v.clip = clip;
  v.main = main;
  v.volumeScale = volumeScale;
  // Appending keeps the list in start order, which MakeRoom and VoiceGains rely on.
  voices_.push_back(std::move(v));
}

void AudioSystem::StopVoices(const AudioSource& source) {
  std::erase_if(voices_, [&](const Voice& v) { return v.owner == &source; });
}

void AudioSystem::SetPaused(const AudioSource& source, bool paused) {
  for (Voice& v : voices_)
    if (v.owner == &source) v.paused = paused;
}

int AudioSystem::CountVoices(const AudioSource& source, bool playingOnly) const {
  int n = 0;
  for (const Voice& v : voices_)
    if (v.owner == &source && (!playingOnly || !v.paused)) ++n;
  return n;
}

bool AudioSystem::HasPausedVoice(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.owner == &source && v.paused) return true;
  return false;
}

// A voice that has just started is at 0, so -1 is needed to tell "none" apart. TemporariesPlaying
// uses this as its test for a live main voice.
double AudioSystem::MainPosition(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.owner == &source && v.main) return v.position;
  return -1;
}

void AudioSystem::SetMainPosition(const AudioSource& source, double seconds) {
  for (Voice& v : voices_)
    if (v.owner == &source && v.main) {
      double length = v.clip->length();
      // Stops just short of the end, so a seek does not itself finish the voice: 12 s in a 10 s
      // clip becomes 9.999999 s. The outer max keeps the range valid for very short clips.
      v.position = std::clamp(seconds, 0.0, std::max(0.0, length - 1e-6));
      // The device keeps its own read position, and this change tells it to take ours instead.
      v.seekSerial++;
    }
}

bool AudioSystem::VoiceGains(const AudioSource& source, float& left, float& right) const {
  // Searching from the back finds the newest voice. One that no Advance has seen yet still reports
  // gains of 0.
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
    if (it->owner == &source) {
      left = it->gainLeft;
      right = it->gainRight;
      return true;
    }
  return false;
}

void AudioSystem::AddTemporary(SceneObject& object) { temporaries_.emplace_back(object); }

// A paused voice counts too, since only its position is tested.
void AudioSystem::TemporariesPlaying(const AudioClip& clip, std::vector<AudioSource*>& out) const {
  for (const Ref<SceneObject>& ref : temporaries_) {
    SceneObject* o = ref.get();
    if (!o || o->destroyed()) continue;
    AudioSource* s = o->Get<AudioSource>();
    if (s && s->clip.get() == &clip && MainPosition(*s) >= 0) out.push_back(s);
  }
}

MixerGroupRef AudioSystem::DefaultOutput() const {
  std::lock_guard<std::mutex> lock(mixersMutex_);
  MixerGroupRef ref;
  // The mixer is held weakly. Once it is gone the result is empty, and sounds play at full level.
  if (auto m = defaultMixer_.lock()) {
    ref.mixer = m;
    ref.group = m->defaultGroup;
  }
  return ref;
}

void AudioSystem::AddMixer(const std::shared_ptr<AudioMixer>& mixer) {
  if (!mixer) return;
  std::lock_guard<std::mutex> lock(mixersMutex_);
  mixers_.push_back(mixer);
  // When several mixers name a default group, the one added last wins.
  if (!mixer->defaultGroup.empty()) defaultMixer_ = mixer;
}

// Voices already playing reach a new device at the next Advance.
void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }

// Tries an enabled AudioListener, then the first active Camera, then the object tagged MainCamera.
// With none of them `present` stays false, and ComputeGains applies neither distance nor panning.
AudioSystem::Listener AudioSystem::FindListener() const {
  World& world = engine_.world();
  Listener l;
  SceneObject* where = nullptr;
  if (AudioListener* al = world.FindComponent<AudioListener>(); al && al->activeAndEnabled())
    where = &al->object();
  if (!where) {
    if (const ComponentType* camera = registry_.FindComponent("Camera")) {
      for (Component* c : world.FindComponentsOf(*camera))
        if (c->activeAndEnabled()) {
          where = &c->object();
          break;
        }
    }
  }
  if (!where) where = world.FindWithTag("MainCamera");
  if (!where) return l;
  l.present = true;
  l.position = where->transform().position();
  l.right = where->transform().right();
  return l;
}

// Needs a live source, so Advance drops voices without one first. The level mixes flat and
// distance-based loudness by blend: at 8 m with a minDistance of 2 m, attenuation is 0.25, and a
// blend of 0.5 gives 0.5 + 0.125 = 0.625 of the base.
void AudioSystem::ComputeGains(Voice& v, const Listener& listener) const {
  const AudioSource* s = v.source.get();
  float base = s->mute ? 0.0f : s->PlayedVolume() * v.volumeScale * s->output.Gain();
  float blend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
  float attenuation = 1, pan = 0;
  if (blend > 0 && listener.present) {
    Vec3 d = s->transform().position() - listener.position;
    float dist = d.Length();
    float minD = std::max(1e-3f, s->minDistance);
    float maxD = std::max(minD, s->maxDistance);
    // Attenuation cuts to silence at maxDistance and does not fade towards it.
    if (dist >= maxD)
      attenuation = 0;
    else if (dist > minD)
      attenuation = minD / dist;
    // Almost on top of the listener there is no usable direction, and dividing by the distance
    // could produce NaN.
    if (dist > 1e-4f) {
      Vec3 dir = d / dist;
      pan =
          std::clamp(dir.x * listener.right.x + dir.y * listener.right.y + dir.z * listener.right.z,
                     -1.0f, 1.0f);
      // Within minDistance the sound is all around the listener: it narrows towards the centre
      // instead of jumping hard to one side for a source a hand's breadth off the axis.
      pan *= std::min(1.0f, dist / minD);
    }
  }
  float level = base * ((1 - blend) + blend * attenuation);
  pan *= blend;
  // Panning only turns down the far ear: a pan of 0.25 to the right gives left 0.75 and right 1 of
  // the level.
  v.gainLeft = level * (pan > 0 ? 1 - pan : 1);
  v.gainRight = level * (pan < 0 ? 1 + pan : 1);
}

// Drops entries whose object is already gone and destroys those with no voices left. Paused voices
// count, so a paused sound keeps its object.
void AudioSystem::RemoveFinishedTemporaries() {
  World& world = engine_.world();
  std::erase_if(temporaries_, [&](const Ref<SceneObject>& ref) {
    SceneObject* o = ref.get();
    if (!o) return true;
    if (o->destroyed()) return true;
    AudioSource* s = o->Get<AudioSource>();
    if (s && CountVoices(*s, false) > 0) return false;
    world.Destroy(*o);
    return true;
  });
}

// The order matters. Mixers move first so the gains use this frame's levels, and dead voices go
// before anything reads their source.
void AudioSystem::Advance(float seconds) {
  {
    std::lock_guard<std::mutex> lock(mixersMutex_);
    // Mixers reached through sources count too: an asset cache may hand out a mixer that this
    // engine's loader never saw.
    for (const Voice& v : voices_) {
      const AudioSource* s = v.source.get();
      if (!s || !s->output.mixer) continue;
      const AudioMixer* m = s->output.mixer.get();
      bool known =
          std::any_of(mixers_.begin(), mixers_.end(),
                      [&](const std::weak_ptr<AudioMixer>& w) { return w.lock().get() == m; });
      // Adding a mixer that is already listed would advance its transition twice per frame.
      if (!known) mixers_.push_back(s->output.mixer);
    }
    std::erase_if(mixers_, [&](const std::weak_ptr<AudioMixer>& w) {
      auto m = w.lock();
      if (!m) return true;
      m->Advance(seconds);
      return false;
    });
  }

  std::erase_if(voices_, [&](Voice& v) {
    const AudioSource* s = v.source.get();
    if (!s || s->destroyed()) return true;
    // A new voice skips its first step, so the device gets it at its starting position instead of
    // one frame in.
    if (v.fresh) {
      v.fresh = false;
      return false;
    }
    if (v.paused) return false;
    v.position += static_cast<double>(seconds) * s->PlayedPitch();
    double length = v.clip->length();
    if (v.position < length) return false;
    // Only the main voice loops; one-shots on a looping source still end. The remainder carries
    // over, so 3.5 s in a 3 s clip continues at 0.5 s.
    if (v.main && s->loop && length > 0) {
      v.position = std::fmod(v.position, length);
      return false;
    }
    return true;
  });

  if (!voices_.empty()) {
    Listener listener = FindListener();
    for (Voice& v : voices_) ComputeGains(v, listener);
  }
  // Runs after ended voices are erased, so a temporary object goes in the same frame as its sound.
  RemoveFinishedTemporaries();

  if (startListener_) {
    // Read before Publish, so the count marks what was rendered before the device received these
    // voices.
    const int64_t rendered = output_ ? static_cast<int64_t>(output_->stats().frames) : -1;
    for (Voice& v : voices_) {
      if (v.announced) continue;
      v.announced = true;
      const AudioSource* s = v.source.get();
      startListener_(VoiceStart{v.clip.get(), v.main && s && s->loop, rendered});
    }
  }

  if (output_) {
    published_.clear();
    for (const Voice& v : voices_) {
      PublishedVoice p;
      p.id = v.id;
      p.clip = v.clip;
      p.position = v.position;
      p.seekSerial = v.seekSerial;
      // Read without a null check: the voices left here passed the source test above, and the
      // clean-up destroys only objects without voices.
      p.pitch = v.source->PlayedPitch();
      p.gainLeft = v.gainLeft;
      p.gainRight = v.gainRight;
      p.loop = v.main && v.source->loop;
      p.paused = v.paused;
      published_.push_back(std::move(p));
    }
    output_->Publish(published_);
  }
}

// Unscaled time keeps sounds at normal speed while the game is slowed or stopped.
void AudioSystem::LateFrame() { Advance(engine_.world().time().unscaledDeltaTime()); }

// Drops the voices of removed objects and any whose source is already gone. The device hears of it
// at the next Advance.
void AudioSystem::ObjectsRemoved(std::span<SceneObject* const> objects) {
  std::erase_if(voices_, [&](const Voice& v) {
    const AudioSource* s = v.source.get();
    return !s || std::find(objects.begin(), objects.end(), &s->object()) != objects.end();
  });
}

void AudioSystem::SceneUnloading() {
  voices_.clear();
  temporaries_.clear();
  if (output_) {
    published_.clear();
    // Publishing an empty list at once silences the old scene without waiting for the next frame.
    // Mixers stay registered and keep their levels.
    output_->Publish(published_);
  }
}

}  // namespace tinwing
