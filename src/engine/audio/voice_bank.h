// The voices a device plays, with their own read positions, and the mixing of them into stereo
// blocks. Publish runs on the main thread, Render on the device's thread; both take one short lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_output.h"

namespace tinwing {

class VoiceBank {
 public:
  explicit VoiceBank(int outputRate) : rate_(outputRate) {}

  void Publish(const std::vector<PublishedVoice>& voices);
  // Overwrites `out` with `frames` interleaved stereo frames of every voice mixed, clamped to
  // -1..1. Gains and pitch glide across the block so changes do not click. Allocates nothing once
  // the voice list has reached its size.
  void Render(float* out, int frames);

  int sampleRate() const { return rate_; }
  OutputStats stats() const;
  std::size_t voiceCount() const;

 private:
  struct Voice {
    PublishedVoice published;
    double cursor = 0;                // clip frames
    float leftNow = 0, rightNow = 0;  // gains reached at the end of the last block
    double stepNow = 0;               // clip frames per output frame at the end of the last block
    bool done = false;                // ran past the end (no loop); silent until unpublished
  };
  void MixVoice(Voice& v, float* out, int frames);
  // Clip frames per output frame for `pitch` (clamped like AudioSource's).
  double Step(const AudioClip& clip, float pitch) const;

  int rate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Voice> scratch_;
  OutputStats stats_;
};

}  // namespace tinwing
