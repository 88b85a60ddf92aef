/*
 * Plays keyframed position, rotation and scale clips on the component's transform. Play selects a
 * clip, captures the base pose the first time and writes the pose at time 0. After that OnFrame
 * advances the time, maps it into the clip by its wrap mode and hands it to Apply, which samples
 * the tracks and sets the local pose. playing_ is an index into clips, with -1 for stopped.
 */
#include "platform/animation.h"

#include <cmath>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing {

float AnimationClip::length() const {
  // Taking the last key's time as a track's length relies on keys being in time order, which
  // CheckFields verifies. A clip without keys has length 0.
  float len = 0;
  for (const auto* track : {&position, &rotation, &scale})
    if (!track->empty()) len = std::max(len, track->back().time);
  return len;
}

// Holds the first and last values outside the keys and interpolates linearly between them. With
// value 0 at time 1 and value 10 at time 3, t = 1.5 gives f = 0.25 and the result 2.5. Two keys at
// the same time make a jump.
Vec3 SampleTrack(const std::vector<AnimationKey>& keys, float t) {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const AnimationKey& a = keys[i - 1];
    const AnimationKey& b = keys[i];
    if (t <= b.time) {
      float span = b.time - a.time;
      float f = span > 0 ? (t - a.time) / span : 1;
      return a.value + (b.value - a.value) * f;
    }
  }
  return keys.back().value;
}

namespace {
// Time within the clip for a raw time since it started.
float Wrapped(const AnimationClip& clip, float raw) {
  float len = clip.length();
  // Without this, fmod by zero would give NaN and spoil the pose.
  if (len <= 0) return 0;
  switch (clip.wrap) {
    case AnimationWrap::Loop:
      return std::fmod(raw, len);
    case AnimationWrap::PingPong: {
      float cycle = std::fmod(raw, 2 * len);
      // The second half of the cycle runs backwards: with length 2, a raw time of 3 maps to 4 - 3
      // = 1.
      return cycle <= len ? cycle : 2 * len - cycle;
    }
    case AnimationWrap::Once:
    default:
      return std::min(raw, len);
  }
}

std::string CheckTrack(const std::vector<AnimationKey>& keys, const std::string& where) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!std::isfinite(keys[i].time) || keys[i].time < 0)
      return where + " key " + std::to_string(i) + " has a negative or invalid time";
    // Equal times pass, so a track may contain a jump.
    if (i > 0 && keys[i].time < keys[i - 1].time) return where + " keys are not in time order";
  }
  return {};
}
}  // namespace

std::string Animation::CheckFields() const {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    std::string where = "clips: clip " + std::to_string(i);
    for (const auto& [track, name] :
         {std::pair{&clips[i].position, "position"}, std::pair{&clips[i].rotation, "rotation"},
          std::pair{&clips[i].scale, "scale"}}) {
      std::string problem = CheckTrack(*track, where + " " + name);
      if (!problem.empty()) return problem;
    }
    if (!std::isfinite(clips[i].speed)) return where + " has an invalid speed";
  }
  if (!defaultClip.empty() && FindClip(defaultClip) < 0)
    return "defaultClip: no clip named \"" + defaultClip + "\"";
  return {};
}

int Animation::FindClip(std::string_view name) const {
  // When names repeat, the first clip wins.
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animation::Play(std::string_view clip) {
  int index;
  if (clip.empty()) {
    // An empty name means the default clip, or the first clip when no default is set.
    index = defaultClip.empty() ? (clips.empty() ? -1 : 0) : FindClip(defaultClip);
  } else {
    index = FindClip(clip);
  }
  if (index < 0) {
    LogWarning("Animation on '" + object().name() + "': no clip " +
               (clip.empty() ? std::string("to play") : "named \"" + std::string(clip) + "\""));
    return;
  }
  // The pose the offsets are taken from: the pose before any clip of this player moved it, so a
  // clip started again does not drift.
  if (!baseCaptured_) {
    basePosition_ = transform().localPosition();
    baseRotation_ = transform().localRotation();
    baseScale_ = transform().localScale();
    baseCaptured_ = true;
  }
  playing_ = index;
  time_ = 0;
  Apply(clips[static_cast<std::size_t>(index)], 0);
}

// The object keeps the pose it had; the base pose also stays captured.
void Animation::Stop() { playing_ = -1; }

bool Animation::IsPlaying(std::string_view clip) const {
  if (playing_ < 0) return false;
  return clip.empty() || clips[static_cast<std::size_t>(playing_)].name == clip;
}

void Animation::OnStart() {
  // A clip already started before OnStart is left running.
  if (playAutomatically && playing_ < 0 && !clips.empty()) Play();
}

void Animation::OnFrame() {
  if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return;
  const AnimationClip& clip = clips[static_cast<std::size_t>(playing_)];
  time_ += world().time().deltaTime() * clip.speed;
  // A negative speed therefore stops at the clip's start instead of running past it.
  if (time_ < 0) time_ = 0;
  float len = clip.length();
  if (clip.wrap == AnimationWrap::Loop && len > 0) time_ = std::fmod(time_, len);
  // Folding at twice the length keeps the direction of travel, which folding at the length would
  // lose.
  if (clip.wrap == AnimationWrap::PingPong && len > 0) time_ = std::fmod(time_, 2 * len);
  Apply(clip, Wrapped(clip, time_));
  // Tested after Apply, so the final pose is written before playback ends.
  if (clip.wrap == AnimationWrap::Once && time_ >= len) playing_ = -1;
}

void Animation::Apply(const AnimationClip& clip, float t) {
  Transform& tr = transform();
  if (!clip.position.empty()) {
    Vec3 v = SampleTrack(clip.position, t);
    tr.SetLocalPosition(clip.relative ? basePosition_ + v : v);
  }
  if (!clip.rotation.empty()) {
    // Angles are interpolated before conversion, so keys from 0 to 360 degrees make a full turn.
    Quat r = FromEuler(SampleTrack(clip.rotation, t));
    tr.SetLocalRotation(clip.relative ? baseRotation_ * r : r);
  }
  if (!clip.scale.empty()) {
    Vec3 v = SampleTrack(clip.scale, t);
    // Relative scale multiplies per axis, so a key of 1 changes nothing.
    tr.SetLocalScale(
        clip.relative ? Vec3{baseScale_.x * v.x, baseScale_.y * v.y, baseScale_.z * v.z} : v);
  }
}

}  // namespace tinwing
