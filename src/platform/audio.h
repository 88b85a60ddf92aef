// Sound: clips, sources that play them, a listener, and a mixer with groups, exposed levels and
// snapshots.
// Implemented in engine/audio/ (sources, mixer, clips) over engine/backends/mixer/ and ffmpeg/.
//
// Levels are in decibels: 0 is nominal, -80 (or lower) is silence; gain = 10^(dB / 20).
// Sound runs on unscaled (real) frame time: a paused game (time scale 0) still plays its sources
// and runs mixer transitions, so pausing is done by switching the mixer to a snapshot.
// With no audio device every source and the mixer keep their full state (what plays, where in
// the clip, which snapshot): only the output is missing.
//
//   source->PlayOneShot(coinClip);                       // overlaps whatever still plays
//   PlayClipAtPoint(world(), crashClip, transform().position());
//   mixer->SetFloat("MusicVol", -10);                    // false if the mixer has no such level
//   pausedSnapshot.TransitionTo(0);                      // immediate switch
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace tinwing {

class World;
class SceneObject;

// ---------------------------------------------------------------------------------------------
// Levels

// Anything at or below this many decibels is silence (gain exactly 0).
constexpr float kSilentDecibels = -80.0f;
// Highest level a mixer accepts (values above are clamped).
constexpr float kMaxDecibels = 20.0f;

// Gain factor of a level: 0 dB -> 1, -6 dB -> about 0.5, -80 dB or lower -> exactly 0.
inline float DecibelsToGain(float db) {
  if (!(db > kSilentDecibels)) return 0.0f;  // also catches NaN
  return std::pow(10.0f, db / 20.0f);
}
// Level of a gain factor; gains at or below 10^-4 (and non-positive ones) read -80.
inline float GainToDecibels(float gain) {
  if (!(gain > 1e-4f)) return kSilentDecibels;
  return 20.0f * std::log10(gain);
}

// ---------------------------------------------------------------------------------------------
// Clips

// Reads a streamed clip's frames in order from its file: interleaved, at the clip's rate and
// channel count, -1..1. Used by one voice on one thread at a time.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Appends up to `frames` frames to `out`; the number appended, 0 at the end of the sound, -1
  // when reading fails.
  virtual int Read(std::vector<float>& out, int frames) = 0;
  // Back to the first frame; false when the file cannot be read again.
  virtual bool Restart() = 0;
};

// A sound, set in content with {"asset": "audio/coin.wav"}. Short sounds are decoded to PCM when
// the scene loads; long ones (music) are streamed: `samples` stays empty and every voice that
// plays the clip decodes it from the file as it plays (see OpenStream). Immutable once loaded;
// shared by every source that plays it.
class AudioClip : public Asset {
 public:
  static constexpr const char* kAssetType = "AudioClip";
  int sampleRate = 0;          // frames per second
  int channels = 0;            // 1 mono, 2 stereo
  std::vector<float> samples;  // interleaved, -1..1, frameCount() * channels values
  // Streamed clips: length in frames as the file declares it, and how to open a reader.
  std::size_t streamedFrames = 0;
  std::function<std::unique_ptr<AudioStream>(std::string& error)> openStream;

  bool streamed() const { return static_cast<bool>(openStream); }
  std::size_t frameCount() const {
    if (streamed()) return streamedFrames;
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  // Length in seconds.
  double length() const {
    return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
  }
};

// ---------------------------------------------------------------------------------------------
// Mixer

// A mixer: a tree of groups (the root is "master"), exposed levels that set a group's level by
// name, and snapshots (named sets of group levels) to switch between, at once or over a time.
// Loaded from a JSON file under content/audio/ ({"asset": "audio/main_mixer.json"}); the loader
// shares one instance per path, so every field naming the same file drives the same mixer.
//
// A group's own gain = gain(snapshot level of the group) x gain(every exposed level mapped to it);
// its effective gain multiplies the own gains of the group and all its parents.
class AudioMixer : public Asset {
 public:
  static constexpr const char* kAssetType = "AudioMixer";

  struct Group {
    std::string name;
    int parent = -1;      // index into groups(); -1 for the root
    float defaultDb = 0;  // snapshot level used by snapshots that do not name this group
  };
  struct Parameter {
    std::string name;   // "MusicVol"
    int group = -1;     // the group whose level it sets
    float valueDb = 0;  // current level
  };
  struct Snapshot {
    std::string name;                  // "Paused"
    std::vector<float> groupLevelsDb;  // one per group
  };

  // --- Building (the loader and tests) ---
  // Adds a group under `parent` (empty: the root; only one root). False with `error` when the
  // name is taken or the parent unknown.
  bool AddGroup(const std::string& name, const std::string& parent, float defaultDb,
                std::string& error);
  // Adds an exposed level mapped to `group`, starting at `valueDb`.
  bool AddParameter(const std::string& name, const std::string& group, float valueDb,
                    std::string& error);
  // Adds a snapshot; `levels` pairs group names with levels, unnamed groups take their default.
  bool AddSnapshot(const std::string& name,
                   const std::vector<std::pair<std::string, float>>& levels, std::string& error);
  // Makes `snapshot` current at once (the loader picks the first snapshot, or "startSnapshot").
  bool SetStartSnapshot(const std::string& snapshot, std::string& error);
  // Group that temporary sources (PlayClipAtPoint) go through when the caller names none; empty:
  // none, they then bypass the mixer.
  std::string defaultGroup;
  // Distance up to which those temporary sources play at full level ("pointMinDistance" in the
  // mixer file, default 1). A sound played where something happened stays there while a moving
  // listener goes on; a few units of full level keep it from fading before it is heard.
  float pointMinDistance = 1;

  // --- Levels ---
  // Sets an exposed level (clamped to -80..+20). Unknown name or NaN: false, nothing changes.
  bool SetFloat(std::string_view name, float db);
  // Reads an exposed level into `db`. Unknown name: false, `db` untouched.
  bool GetFloat(std::string_view name, float& db) const;

  // --- Snapshots ---
  // Moves every group's snapshot level to `snapshot`'s over `seconds` of real time (linear in
  // decibels; 0 or less: at once). The snapshot becomes current immediately. Unknown: false.
  bool TransitionTo(std::string_view snapshot, float seconds);
  // Name of the snapshot last transitioned to (empty if the mixer has none).
  const std::string& currentSnapshot() const { return current_; }
  bool transitioning() const { return transitionLeft_ > 0; }

  // --- Reading ---
  int FindGroup(std::string_view name) const;
  // Effective gain of a group (its own gain times its parents'); 1 for an unknown group (-1).
  float GroupGain(int group) const;
  float GroupGain(std::string_view name) const { return GroupGain(FindGroup(name)); }
  // Current snapshot level of a group, in decibels.
  float GroupSnapshotDb(int group) const;
  const std::vector<Group>& groups() const { return groups_; }
  const std::vector<Parameter>& parameters() const { return parameters_; }
  const std::vector<Snapshot>& snapshots() const { return snapshots_; }

  // Advances a running transition by `seconds`. The audio system calls it once per frame with the
  // unscaled frame time for every mixer loaded; tests may call it themselves.
  void Advance(float seconds);

 private:
  std::vector<Group> groups_;
  std::vector<Parameter> parameters_;
  std::vector<Snapshot> snapshots_;
  std::vector<float> levelsDb_;  // current snapshot level per group
  std::vector<float> fromDb_;    // transition start
  std::vector<float> toDb_;      // transition target
  float transitionLength_ = 0;
  float transitionLeft_ = 0;
  std::string current_;
};

// A group of a mixer, as a field of a source: {"mixer": {"asset": "audio/main_mixer.json"},
// "group": "music"}. An empty reference (no mixer) plays at unity gain.
struct MixerGroupRef {
  static constexpr const char* kTypeName = "MixerGroupRef";
  std::shared_ptr<AudioMixer> mixer;
  std::string group;
  // Effective gain of the group, 1 when unset; 1 (and a warning once) when the group is unknown.
  float Gain() const;
  static void Describe(TypeBuilder<MixerGroupRef>& b);
};

// A snapshot of a mixer, as a field: {"mixer": {"asset": "audio/main_mixer.json"}, "name":
// "Paused"}.
struct MixerSnapshot {
  static constexpr const char* kTypeName = "MixerSnapshot";
  std::shared_ptr<AudioMixer> mixer;
  std::string name;
  // Switches the mixer to this snapshot (see AudioMixer::TransitionTo). False when unset or
  // unknown.
  bool TransitionTo(float seconds) const { return mixer && mixer->TransitionTo(name, seconds); }
  // True when the mixer's current snapshot is this one.
  bool current() const { return mixer && mixer->currentSnapshot() == name; }
  static void Describe(TypeBuilder<MixerSnapshot>& b);
};

// ---------------------------------------------------------------------------------------------
// Sources and the listener

// Where positional sound is heard from: the first enabled listener of the scene. With none, the
// scene's first enabled camera, else the object tagged "MainCamera"; with none of them positional
// sound plays unattenuated in the centre.
class AudioListener : public Component {
 public:
  static constexpr const char* kTypeName = "AudioListener";
};

// Plays clips at its object's position. One "main" voice (Play / Stop / time) plus any number of
// overlapping one-shots (PlayOneShot). Disabling the source (or deactivating its object) stops
// everything it plays; removing the object drops its voices.
//
// Positional sound (spatialBlend > 0) is attenuated by distance to the listener (full up to
// minDistance, then minDistance / distance, silent beyond maxDistance) and panned by the side
// the source is on (less so within minDistance, where it narrows to the centre).
class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";

  std::shared_ptr<AudioClip> clip;  // what Play plays
  // Linear gain, 0..1, and playback speed (2: an octave up and twice as fast). Both may change
  // while the source plays; the voices follow from the next frame, the level gliding so that it
  // does not click. Values out of range play clamped (see PlayedVolume, PlayedPitch).
  float volume = 1;
  float pitch = 1;
  bool loop = false;        // the main voice starts over at the end
  bool playOnStart = true;  // Play when the component starts and whenever re-enabled after
  bool mute = false;        // plays on, silently
  MixerGroupRef output;     // mixer group; unset: straight to the output
  float spatialBlend = 0;   // 0 plain stereo, 1 fully positional
  float minDistance = 1;    // units, > 0
  float maxDistance = 500;  // units, >= minDistance

  // Plays `clip` from the start on the main voice (a main voice already playing restarts).
  // Not enabled, or no clip: nothing plays (warning once).
  void Play();
  // Plays `oneShot` once more, overlapping what still plays; volume and placement as the source.
  // The source keeps at most kMaxOneShots one-shots: the oldest gives way to a new one.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  // Stops the main voice and every one-shot.
  void Stop();
  // Holds every voice where it is; UnPause resumes them from the same point.
  void Pause();
  void UnPause();
  // A voice (main or one-shot) is playing and not paused.
  bool playing() const;
  bool paused() const;
  // Voices playing or paused (main voice plus one-shots).
  int voiceCount() const;
  // Position of the main voice in seconds (0 when it does not play). SetTime moves it (clamped).
  float time() const;
  void SetTime(float seconds);

  static constexpr int kMaxOneShots = 16;
  static constexpr float kMinPitch = 0.05f;
  static constexpr float kMaxPitch = 4.0f;
  // The volume and pitch the voices actually play at: clamped into 0..1 and
  // kMinPitch..kMaxPitch; a non-number reads as silence and as pitch 1.
  float PlayedVolume() const { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0; }
  float PlayedPitch() const {
    return std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
  }

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::string CheckFields() const override;
  static void Describe(TypeBuilder<AudioSource>& b);
};

// Plays `clip` once at a world position on a temporary positional source object that is removed
// when the sound ends. One clip plays at a point once at a time, so that a row of coins collected
// in quick succession is a run of chimes rather than a pile of them that grows loud and clips:
// played again within kClipAtPointJoinSeconds of an earlier play of the same clip, it joins that
// sound (at the louder volume of the two); played later, the new sound takes over and the older
// ones fade out at once. `output` picks the mixer group; nullptr uses the default group of the
// mixer loaded last that names one ("defaultGroup" in the mixer file). Returns the source (valid
// until the sound ends), or nullptr when there is no clip.
constexpr double kClipAtPointJoinSeconds = 0.06;
AudioSource* PlayClipAtPoint(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                             float volume = 1, const MixerGroupRef* output = nullptr);

}  // namespace tinwing
