#include "engine/audio/voice_bank.h"

#include <algorithm>
#include <cmath>

namespace tinwing {

void VoiceBank::Publish(const std::vector<PublishedVoice>& voices) {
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
    }
    v.published = p;
    scratch_.push_back(std::move(v));
  }
  voices_.swap(scratch_);
}

double VoiceBank::Step(const AudioClip& clip, float pitch) const {
  const float p =
      std::isfinite(pitch) ? std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch) : 1;
  return static_cast<double>(clip.sampleRate) * p / rate_;
}

void VoiceBank::MixVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.published.clip;
  const std::size_t length = clip.frameCount();
  const int ch = clip.channels;
  const float* s = clip.samples.data();
  // The playback rate glides from the last block's to the new one, so a pitch that follows the
  // game (an engine speeding up) changes smoothly rather than once per frame.
  const double stepTo = Step(clip, v.published.pitch);
  const double stepFrom = v.stepNow > 0 ? v.stepNow : stepTo;
  const double dStep = (stepTo - stepFrom) / frames;
  const float dl = (v.published.gainLeft - v.leftNow) / frames;
  const float dr = (v.published.gainRight - v.rightNow) / frames;
  const float fromL = v.leftNow, fromR = v.rightNow;
  double cursor = v.cursor;
  for (int i = 0; i < frames; ++i) {
    // From the start each time rather than summed, so the ramp lands exactly on the target.
    float gl = i + 1 == frames ? v.published.gainLeft : fromL + dl * static_cast<float>(i + 1);
    float gr = i + 1 == frames ? v.published.gainRight : fromR + dr * static_cast<float>(i + 1);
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
    out[2 * i] += l * gl;
    out[2 * i + 1] += r * gr;
    cursor += stepFrom + dStep * (i + 1);
  }
  v.cursor = cursor;
  v.stepNow = stepTo;
  v.leftNow = v.published.gainLeft;
  v.rightNow = v.published.gainRight;
}

void VoiceBank::Render(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_) {
    if (v.done || v.published.paused) continue;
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
