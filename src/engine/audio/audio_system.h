// The engine side of sound: every voice that plays (which source, which clip, where in it), the
// listener, the mixers loaded, and the device output if one is open. Runs entirely without a
// device: positions advance by the unscaled frame time in LateFrame, voices end at their clip's
// end, temporary sources are removed when their sound ends. A device, when present, is told the
// result once per frame and renders it on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/subsystem.h"
#include "platform/audio.h"
#include "platform/ref.h"

namespace tinwing {

class Engine;
class TypeRegistry;

class AudioSystem : public EngineSubsystem {
 public:
  // `registry` is used to find the scene's camera (the listener by default) by type name.
  AudioSystem(Engine& engine, const TypeRegistry& registry);
  ~AudioSystem() override;

  // All voices at once, across sources. Starting one more stops the oldest one-shot.
  static constexpr int kMaxVoices = 64;

  // --- Used by AudioSource ---
  // Starts a voice of `clip` on `source`. A main voice replaces the source's previous main voice.
  void StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool main,
                  float volumeScale);
  void StopVoices(const AudioSource& source);
  void SetPaused(const AudioSource& source, bool paused);
  // Voices of the source: all, or only those playing (not paused).
  int CountVoices(const AudioSource& source, bool playingOnly) const;
  bool HasPausedVoice(const AudioSource& source) const;
  // Main voice position in seconds, or -1 when the source has no main voice.
  double MainPosition(const AudioSource& source) const;
  void SetMainPosition(const AudioSource& source, double seconds);

  // --- Temporary sources ---
  // The object is removed once its source has stopped playing.
  void AddTemporary(SceneObject& object);
  // Adds to `out` every temporary source whose voice plays `clip`.
  void TemporariesPlaying(const AudioClip& clip, std::vector<AudioSource*>& out) const;
  // Mixer and group that temporary sources use when none is given (see AudioMixer::defaultGroup).
  MixerGroupRef DefaultOutput() const;

  // --- Mixers ---
  // Remembers a loaded mixer so its transitions advance each frame. Thread-safe (loaders call it).
  void AddMixer(const std::shared_ptr<AudioMixer>& mixer);

  // --- Device ---
  void SetOutput(std::unique_ptr<AudioOutput> output);
  // Runs `work` (opening the device) at the start of the second frame.
  void AfterFirstFrame(std::function<void()> work) { afterFirstFrame_ = std::move(work); }
  void FirstFrameShown() override {
    if (afterFirstFrame_) std::exchange(afterFirstFrame_, nullptr)();
  }
  AudioOutput* output() const { return output_.get(); }

  // A voice beginning to play, as told to the start listener.
  struct VoiceStart {
    const AudioClip* clip = nullptr;  // clip->path() names the file
    bool loop = false;                // a looping main voice (music, an engine), else it ends
    // Output frames the device had rendered when the voice was handed to it: the voice is heard
    // from the next block on. -1 without a device.
    int64_t outputFrame = -1;
  };
  // Called on the main thread once for every voice, in the frame it is first handed to the
  // device (or would be, without one). For diagnostics such as a log of when each sound starts.
  void SetStartListener(std::function<void(const VoiceStart&)> listener) {
    startListener_ = std::move(listener);
  }

  // Final left and right gains of the source's newest voice as of the last frame (mixer, volume
  // and placement included). False when the source has no voice.
  bool VoiceGains(const AudioSource& source, float& left, float& right) const;
  // Voices alive now (tests, statistics).
  int voiceCount() const { return static_cast<int>(voices_.size()); }

  // Advances every voice and mixer by `seconds` and publishes to the device. LateFrame calls it
  // with the unscaled frame time.
  void Advance(float seconds);

  void LateFrame() override;
  void ObjectsRemoved(std::span<SceneObject* const> objects) override;
  void SceneUnloading() override;

 private:
  struct Voice {
    uint64_t id = 0;
    Ref<AudioSource> source;
    const AudioSource* owner = nullptr;  // identity, still valid for comparison after removal
    std::shared_ptr<AudioClip> clip;
    bool main = false;
    bool paused = false;
    bool fresh = true;    // started this frame: does not advance until the next
    double position = 0;  // seconds into the clip
    float volumeScale = 1;
    uint32_t seekSerial = 0;
    float gainLeft = 0, gainRight = 0;
    bool announced = false;  // told to the start listener
  };
  struct Listener {
    bool present = false;
    Vec3 position;
    Vec3 right{1, 0, 0};
  };
  Listener FindListener() const;
  void ComputeGains(Voice& v, const Listener& listener) const;
  void MakeRoom(const AudioSource& source);
  void RemoveFinishedTemporaries();

  Engine& engine_;
  const TypeRegistry& registry_;
  std::vector<Voice> voices_;
  std::vector<Ref<SceneObject>> temporaries_;
  uint64_t nextId_ = 1;

  mutable std::mutex mixersMutex_;
  std::vector<std::weak_ptr<AudioMixer>> mixers_;
  std::weak_ptr<AudioMixer> defaultMixer_;

  std::unique_ptr<AudioOutput> output_;
  std::function<void()> afterFirstFrame_;
  std::vector<PublishedVoice> published_;
  std::function<void(const VoiceStart&)> startListener_;
};

}  // namespace tinwing
