// The seam between the engine's sound state and a device. The audio system decides what plays,
// where in each clip and how loud; once per frame it publishes that list, and the output (a
// device callback on its own thread) renders it, keeping its own read positions in between.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace tinwing {

// One voice as the engine sees it at the end of a frame.
struct PublishedVoice {
  uint64_t id = 0;  // unique for the engine's lifetime
  std::shared_ptr<const AudioClip> clip;
  double position = 0;                // seconds into the clip, where a new voice starts
  uint32_t seekSerial = 0;            // changes when the engine moves the position by hand
  float pitch = 1;                    // playback speed
  float gainLeft = 1, gainRight = 1;  // final gains, mixer and placement included
  bool loop = false;
  bool paused = false;
};

struct OutputStats {
  uint64_t blocks = 0;  // device callbacks served
  uint64_t frames = 0;  // stereo frames rendered
  float peak = 0;       // largest absolute sample written so far
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Replaces what the device plays: voices not in the list stop, new ones start at `position`.
  virtual void Publish(const std::vector<PublishedVoice>& voices) = 0;
  virtual int sampleRate() const = 0;
  virtual OutputStats stats() const = 0;
};

// The device output, through SDL2_mixer (implemented in engine/backends/mixer/): opens the default
// device at 48 kHz stereo (the device may choose another rate) and renders the published voices
// from the mixer's post-mix hook. Nullptr with `error` when there is no usable device (set
// SDL_AUDIODRIVER=dummy where there is no sound card).
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(std::string& error);

}  // namespace tinwing
