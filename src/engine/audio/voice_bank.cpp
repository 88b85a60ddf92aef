#include "engine/audio/voice_bank.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace tinwing {

namespace {
// Frames decoded ahead per streamed voice (half a second at 48 kHz: several device blocks and
// frames of slack), and per read of the file.
constexpr int64_t kWindowFrames = 24000;
constexpr int kReadFrames = 4096;
// How often the stream thread tops the windows up.
constexpr auto kStreamPeriod = std::chrono::milliseconds(20);
}  // namespace

// Frames [first, first + filled) of the voice's sequence (the file once, or repeated when the
// voice loops), in a ring of kWindowFrames. The device thread reads and releases from the front,
// the stream thread appends at the back; each holds `mutex` only to copy.
struct VoiceBank::StreamWindow {
  std::mutex mutex;
  const AudioClip* clip = nullptr;
  bool loop = false;
  int channels = 1;
  std::vector<float> ring;
  int64_t first = 0;
  int64_t filled = 0;
  int64_t end = -1;         // sequence frame where the sound ends (not looping), once known
  int64_t restartAt = 0;    // >= 0: the reader must start again from this clip frame
  uint64_t generation = 0;  // changes with every reposition, so stale reads are dropped
  bool failed = false;      // the file could not be read: the voice is silent

  // The stream thread's side, used by one thread at a time (FillStreams holds fillMutex).
  std::mutex fillMutex;
  std::unique_ptr<AudioStream> reader;
  std::vector<float> scratch;

  float At(int64_t frame, int c) const {
    return ring[static_cast<std::size_t>(frame % kWindowFrames) * channels + c];
  }
};

VoiceBank::VoiceBank(int outputRate, bool streamThread) : rate_(outputRate) {
  if (streamThread) streamThread_ = std::thread([this] { StreamLoop(); });
}

VoiceBank::~VoiceBank() {
  {
    std::lock_guard<std::mutex> lock(streamMutex_);
    stop_ = true;
  }
  streamWake_.notify_all();
  if (streamThread_.joinable()) streamThread_.join();
}

void VoiceBank::StreamLoop() {
  std::vector<std::shared_ptr<StreamWindow>> windows;
  windows.reserve(8);  // more streamed voices than this at once is rare; then it grows once
  std::unique_lock<std::mutex> lock(streamMutex_);
  while (!stop_) {
    lock.unlock();
    FillStreams(windows);
    lock.lock();
    streamWake_.wait_for(lock, kStreamPeriod, [this] { return stop_; });
  }
}

void VoiceBank::Reposition(StreamWindow& w, int64_t frame) {
  std::lock_guard<std::mutex> lock(w.mutex);
  w.first = frame;
  w.filled = 0;
  w.end = -1;
  w.failed = false;
  const auto length = static_cast<int64_t>(w.clip->frameCount());
  w.restartAt = w.loop && length > 0 ? frame % length : frame;
  ++w.generation;
}

void VoiceBank::FillStreams() {
  std::vector<std::shared_ptr<StreamWindow>> windows;
  FillStreams(windows);
}

void VoiceBank::FillStreams(std::vector<std::shared_ptr<StreamWindow>>& windows) {
  windows.clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Voice& v : voices_)
      if (v.stream) windows.push_back(v.stream);
  }
  for (const std::shared_ptr<StreamWindow>& wp : windows) {
    StreamWindow& w = *wp;
    std::lock_guard<std::mutex> fill(w.fillMutex);
    while (true) {
      int64_t restartAt, writeAt, room;
      uint64_t generation;
      {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.failed || w.end >= 0) break;
        restartAt = w.restartAt;
        w.restartAt = -1;
        generation = w.generation;
        writeAt = w.first + w.filled;
        room = kWindowFrames - w.filled;
      }
      std::string error;
      bool ok = true;
      if (restartAt >= 0) {
        // Skip to the clip frame asked for by decoding up to it (seeks are rare: a script
        // setting the music's time).
        if (!w.reader) {
          w.reader = w.clip->openStream(error);
          ok = w.reader != nullptr;
        } else {
          ok = w.reader->Restart();
        }
        for (int64_t skip = restartAt; ok && skip > 0;) {
          w.scratch.clear();
          const int n = w.reader->Read(w.scratch, static_cast<int>(std::min<int64_t>(skip, 16384)));
          ok = n > 0;
          skip -= n;
        }
      }
      if (ok && room <= 0) break;
      int n = 0;
      bool restarted = false;
      w.scratch.clear();
      while (ok) {
        n = w.reader->Read(w.scratch, static_cast<int>(std::min<int64_t>(room, kReadFrames)));
        if (n != 0 || !w.loop || restarted) break;
        // The end of a looping sound: on with its first frame, in the same window.
        ok = w.reader->Restart();
        restarted = true;
      }
      std::lock_guard<std::mutex> lock(w.mutex);
      if (w.generation != generation) continue;  // repositioned meanwhile: read again
      if (!ok || n < 0 || (n == 0 && w.loop)) {
        if (!w.failed)
          LogWarningOnce("stream:" + w.clip->path(),
                         "sound " + w.clip->path() + " cannot be streamed" +
                             (error.empty() ? std::string() : ": " + error) + "; it stays silent");
        w.failed = true;
        break;
      }
      if (n == 0) {
        w.end = writeAt;
        break;
      }
      for (int64_t f = 0; f < n; ++f)
        for (int c = 0; c < w.channels; ++c)
          w.ring[static_cast<std::size_t>((writeAt + f) % kWindowFrames) * w.channels + c] =
              w.scratch[static_cast<std::size_t>(f) * w.channels + c];
      w.filled += n;
    }
  }
  windows.clear();  // a voice that has gone lets its window (and its file) go now
}

void VoiceBank::Publish(const std::vector<PublishedVoice>& voices) {
  bool startedStream = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scratch_.clear();
    for (const PublishedVoice& p : voices) {
      if (!p.clip || p.clip->frameCount() == 0) continue;
      auto it = std::find_if(voices_.begin(), voices_.end(),
                             [&](const Voice& v) { return v.published.id == p.id; });
      Voice v;
      if (it != voices_.end()) {
        v = std::move(*it);
        if (v.published.seekSerial != p.seekSerial) {
          v.cursor = p.position * p.clip->sampleRate;
          v.done = false;
        }
      } else {
        v.cursor = p.position * p.clip->sampleRate;
        // A new voice starts at its level at once; only changes afterwards glide.
        v.leftNow = p.gainLeft;
        v.rightNow = p.gainRight;
        if (p.clip->streamed()) {
          v.stream = std::make_shared<StreamWindow>();
          v.stream->clip = p.clip.get();
          v.stream->loop = p.loop;
          v.stream->channels = p.clip->channels;
          v.stream->ring.assign(static_cast<std::size_t>(kWindowFrames) * p.clip->channels, 0.0f);
          Reposition(*v.stream, static_cast<int64_t>(v.cursor));
          startedStream = true;
        }
      }
      if (v.stream && it != voices_.end() && v.published.seekSerial != p.seekSerial)
        Reposition(*v.stream, static_cast<int64_t>(v.cursor));
      v.published = p;
      scratch_.push_back(std::move(v));
    }
    voices_.swap(scratch_);
  }
  // A new stream is filled at once rather than at the thread's next round.
  if (startedStream) streamWake_.notify_all();
}

double VoiceBank::Step(const AudioClip& clip, float pitch) const {
  const float p =
      std::isfinite(pitch) ? std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch) : 1;
  return static_cast<double>(clip.sampleRate) * p / rate_;
}

// The playback rate glides from the last block's to the new one, so a pitch that follows the game
// (an engine speeding up) changes smoothly rather than once per frame; the gains glide likewise.
VoiceBank::BlockRamp::BlockRamp(const Voice& v, double to, int n)
    : frames(n),
      stepFrom(v.stepNow > 0 ? v.stepNow : to),
      stepTo(to),
      dStep((to - stepFrom) / n),
      fromLeft(v.leftNow),
      fromRight(v.rightNow),
      toLeft(v.published.gainLeft),
      toRight(v.published.gainRight),
      dLeft((toLeft - fromLeft) / n),
      dRight((toRight - fromRight) / n) {}

void VoiceBank::BlockRamp::End(Voice& v) const {
  v.stepNow = stepTo;
  v.leftNow = toLeft;
  v.rightNow = toRight;
}

void VoiceBank::MixVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.published.clip;
  const std::size_t length = clip.frameCount();
  const int ch = clip.channels;
  const float* s = clip.samples.data();
  const BlockRamp ramp(v, Step(clip, v.published.pitch), frames);
  double cursor = v.cursor;
  for (int i = 0; i < frames; ++i) {
    if (cursor >= static_cast<double>(length)) {
      if (!v.published.loop) {
        v.done = true;
        break;
      }
      cursor = std::fmod(cursor, static_cast<double>(length));
    }
    std::size_t i0 = static_cast<std::size_t>(cursor);
    std::size_t i1 = i0 + 1 < length ? i0 + 1 : (v.published.loop ? 0 : i0);
    float t = static_cast<float>(cursor - static_cast<double>(i0));
    float l, r;
    if (ch == 1) {
      l = r = s[i0] + (s[i1] - s[i0]) * t;
    } else {
      l = s[i0 * ch] + (s[i1 * ch] - s[i0 * ch]) * t;
      r = s[i0 * ch + 1] + (s[i1 * ch + 1] - s[i0 * ch + 1]) * t;
    }
    out[2 * i] += l * ramp.Left(i);
    out[2 * i + 1] += r * ramp.Right(i);
    cursor += ramp.Advance(i);
  }
  v.cursor = cursor;
  ramp.End(v);
}

void VoiceBank::MixStreamedVoice(Voice& v, float* out, int frames) {
  StreamWindow& w = *v.stream;
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.failed) {
    v.done = true;
    return;
  }
  const AudioClip& clip = *v.published.clip;
  const int ch = w.channels;
  const BlockRamp ramp(v, Step(clip, v.published.pitch), frames);
  double cursor = v.cursor;
  const int64_t available = w.first + w.filled;
  for (int i = 0; i < frames; ++i) {
    const auto i0 = static_cast<int64_t>(cursor);
    if (w.end >= 0 && i0 >= w.end) {
      v.done = true;
      break;
    }
    int64_t i1 = i0 + 1;
    if (w.end >= 0 && i1 >= w.end) i1 = i0;
    // Not decoded yet (the file is slow to read): wait where it is rather than skip ahead.
    if (i0 < w.first || i1 >= available) break;
    const float t = static_cast<float>(cursor - static_cast<double>(i0));
    float l, r;
    if (ch == 1) {
      l = r = w.At(i0, 0) + (w.At(i1, 0) - w.At(i0, 0)) * t;
    } else {
      l = w.At(i0, 0) + (w.At(i1, 0) - w.At(i0, 0)) * t;
      r = w.At(i0, 1) + (w.At(i1, 1) - w.At(i0, 1)) * t;
    }
    out[2 * i] += l * ramp.Left(i);
    out[2 * i + 1] += r * ramp.Right(i);
    cursor += ramp.Advance(i);
  }
  // Frames behind the read position are done with: room for the stream thread.
  const int64_t release = std::clamp<int64_t>(static_cast<int64_t>(cursor) - w.first, 0, w.filled);
  w.first += release;
  w.filled -= release;
  v.cursor = cursor;
  ramp.End(v);
}

void VoiceBank::Render(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_) {
    if (v.done || v.published.paused) continue;
    if (v.stream) {
      MixStreamedVoice(v, out, frames);
      continue;
    }
    if (v.published.gainLeft == 0 && v.published.gainRight == 0 && v.leftNow == 0 &&
        v.rightNow == 0) {
      // Silent voices still move on, so they are in the right place when they become audible.
      v.stepNow = Step(*v.published.clip, v.published.pitch);
      v.cursor += v.stepNow * frames;
      if (v.cursor >= static_cast<double>(v.published.clip->frameCount())) {
        if (v.published.loop)
          v.cursor = std::fmod(v.cursor, static_cast<double>(v.published.clip->frameCount()));
        else
          v.done = true;
      }
      continue;
    }
    MixVoice(v, out, frames);
  }
  float peak = stats_.peak;
  for (int i = 0; i < 2 * frames; ++i) {
    float x = std::clamp(out[i], -1.0f, 1.0f);
    out[i] = x;
    peak = std::max(peak, std::fabs(x));
  }
  stats_.peak = peak;
  stats_.blocks++;
  stats_.frames += static_cast<uint64_t>(frames);
}

OutputStats VoiceBank::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
}

std::size_t VoiceBank::voiceCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_.size();
}

}  // namespace tinwing
