// The voices a device plays, with their own read positions, and the mixing of them into stereo
// blocks. Publish runs on the main thread, Render on the device's thread; both take one short lock.
// Streamed clips (music) are decoded ahead of the read position by the bank's stream thread into
// a window of about half a second per voice; a looping voice's window runs on across the loop
// point, so the loop is as seamless as a decoded clip's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_output.h"

namespace tinwing {

class VoiceBank {
 public:
  // Without `streamThread` nothing fills the streamed voices' windows but FillStreams (tests).
  explicit VoiceBank(int outputRate, bool streamThread = true);
  ~VoiceBank();
  VoiceBank(const VoiceBank&) = delete;
  VoiceBank& operator=(const VoiceBank&) = delete;

  void Publish(const std::vector<PublishedVoice>& voices);
  // Overwrites `out` with `frames` interleaved stereo frames of every voice mixed, clamped to
  // -1..1. Gains and pitch glide across the block so changes do not click. Allocates nothing once
  // the voice list has reached its size.
  void Render(float* out, int frames);

  // Decodes ahead for every streamed voice until its window is full. The stream thread calls it;
  // safe from any thread.
  void FillStreams();

  int sampleRate() const { return rate_; }
  OutputStats stats() const;
  std::size_t voiceCount() const;

 private:
  struct StreamWindow;
  struct Voice {
    PublishedVoice published;
    std::shared_ptr<StreamWindow> stream;  // streamed clips only
    double cursor = 0;                     // clip frames
    float leftNow = 0, rightNow = 0;       // gains reached at the end of the last block
    double stepNow = 0;  // clip frames per output frame at the end of the last block
    bool done = false;   // ran past the end (no loop); silent until unpublished
  };
  // One block's glide of a voice's gains and playback rate from where the last block ended to
  // the published values: the same for clips held whole and for streamed ones.
  struct BlockRamp {
    BlockRamp(const Voice& v, double stepTo, int frames);
    // The gains at output frame i, computed from the start each time rather than summed, so
    // that the ramp lands exactly on the target at the block's last frame.
    float Left(int i) const { return i + 1 == frames ? toLeft : fromLeft + dLeft * (i + 1.0f); }
    float Right(int i) const { return i + 1 == frames ? toRight : fromRight + dRight * (i + 1.0f); }
    // Clip frames to move after output frame i.
    double Advance(int i) const { return stepFrom + dStep * (i + 1); }
    // The voice starts its next block where this one ended.
    void End(Voice& v) const;

    int frames;
    double stepFrom, stepTo, dStep;
    float fromLeft, fromRight, toLeft, toRight, dLeft, dRight;
  };
  void MixVoice(Voice& v, float* out, int frames);
  void MixStreamedVoice(Voice& v, float* out, int frames);
  // Points a streamed voice's window at `frame`: what was decoded is dropped, reading restarts.
  static void Reposition(StreamWindow& w, int64_t frame);
  void StreamLoop();
  // FillStreams with the caller's list for the voices' windows, kept between calls so that the
  // stream thread does not allocate on every pass.
  void FillStreams(std::vector<std::shared_ptr<StreamWindow>>& windows);
  // Clip frames per output frame for `pitch` (clamped like AudioSource's).
  double Step(const AudioClip& clip, float pitch) const;

  int rate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Voice> scratch_;
  OutputStats stats_;

  std::mutex streamMutex_;  // stop_ and the thread's wake-up
  std::condition_variable streamWake_;
  bool stop_ = false;
  std::thread streamThread_;
};

}  // namespace tinwing
