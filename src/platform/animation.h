// Placement animation: a small player of keyframed clips that move, turn and scale the object it
// sits on (a coin's spin and bob), plus two components that content may attach and the game only
// caches, switches or stops.
// Implemented in engine/core/animation.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/shared_list.h"

namespace tinwing {

// What a clip does at its end: start over, stop on its last pose, or run back and forth.
enum class AnimationWrap : int { Loop, Once, PingPong };
template <>
struct EnumNames<AnimationWrap> {
  static constexpr const char* names[] = {"Loop", "Once", "PingPong", nullptr};
};

// One keyframe: a value at a time (seconds from the clip's start).
struct AnimationKey {
  static constexpr const char* kTypeName = "AnimationKey";
  float time = 0;
  Vec3 value;
  static void Describe(TypeBuilder<AnimationKey>& b) {
    b.Field<&AnimationKey::time>("time").Field<&AnimationKey::value>("value");
  }
};

// A clip: up to three tracks of keys, interpolated linearly. Rotation keys are Euler angles in
// degrees, interpolated angle by angle, so a track from 0 to 360 turns once around.
// With `relative` (the default) values are offsets from the pose the object had when the clip
// started: position added, rotation applied after the own rotation, scale multiplied. Otherwise
// they are the local pose itself. An empty track leaves that part of the pose alone.
struct AnimationClip {
  static constexpr const char* kTypeName = "AnimationClip";
  std::string name;
  AnimationWrap wrap = AnimationWrap::Loop;
  bool relative = true;
  float speed = 1;  // playback rate; 1 is as keyed
  std::vector<AnimationKey> position;
  std::vector<AnimationKey> rotation;
  std::vector<AnimationKey> scale;
  // Time of the last key of any track (seconds); 0 for a clip without keys.
  float length() const;
  static void Describe(TypeBuilder<AnimationClip>& b) {
    b.Field<&AnimationClip::name>("name")
        .Field<&AnimationClip::wrap>("wrap")
        .Field<&AnimationClip::relative>("relative")
        .Field<&AnimationClip::speed>("speed")
        .Field<&AnimationClip::position>("position")
        .Field<&AnimationClip::rotation>("rotation")
        .Field<&AnimationClip::scale>("scale");
  }
};

// Value of a track at time `t` (seconds): the first key's value before it, the last key's after
// it, linear in between. Keys are expected in time order. Zero for an empty track.
Vec3 SampleTrack(const std::vector<AnimationKey>& keys, float t);

// Plays one clip at a time on its own object, advancing with scaled frame time (a paused game
// holds the pose). Disabling the component holds the pose as well.
class Animation : public Component {
 public:
  static constexpr const char* kTypeName = "Animation";

  // Shared with the template's copies (a spawned coin reads its template's clips); changing it
  // makes it this player's own.
  SharedList<AnimationClip> clips;
  // Starts `defaultClip` (or the first clip) before the first frame.
  bool playAutomatically = true;
  std::string defaultClip;  // empty: the first clip

  // Starts the named clip (empty: `defaultClip`, else the first) from its beginning. An unknown
  // name is logged and nothing changes.
  void Play(std::string_view clip = {});
  // Stops playback; the object keeps the pose it has.
  void Stop();
  // Whether any clip (empty name) or the named clip is playing.
  bool IsPlaying(std::string_view clip = {}) const;
  // Seconds into the playing clip (after wrapping); 0 when stopped.
  float playTime() const { return playing_ < 0 ? 0 : time_; }

  void OnStart() override;
  void OnFrame() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<Animation>& b) {
    b.Field<&Animation::clips>("clips")
        .Field<&Animation::playAutomatically>("playAutomatically")
        .Field<&Animation::defaultClip>("defaultClip");
  }

 private:
  int FindClip(std::string_view name) const;
  void Apply(const AnimationClip& clip, float t);
  int playing_ = -1;
  float time_ = 0;  // raw time since the clip started, before wrapping
  bool baseCaptured_ = false;
  Vec3 basePosition_;
  Quat baseRotation_;
  Vec3 baseScale_ = Vec3::One();
};

// A state-machine animation controller as content names it. This engine has no state-machine
// animation: the component only carries its switches, so the game can find, cache, disable or
// stop it, and it moves nothing.
class AnimationStateMachine : public Component {
 public:
  static constexpr const char* kTypeName = "AnimationStateMachine";
  float speed = 1;  // playback rate the content asked for (kept, not used)
  void Stop() { playing_ = false; }
  bool playing() const { return playing_ && enabled(); }
  static void Describe(TypeBuilder<AnimationStateMachine>& b) {
    b.Field<&AnimationStateMachine::speed>("speed");
  }

 private:
  bool playing_ = true;
};

// An agent that would walk a navigation mesh. Nothing in this game steers by one and the engine
// has no navigation mesh: the agent records its destination and its stopped flag and never moves
// its object.
class NavigationAgent : public Component {
 public:
  static constexpr const char* kTypeName = "NavigationAgent";
  float speed = 3.5f;  // units per second the content asked for (kept, not used)
  bool isStopped = false;
  void SetDestination(Vec3 target) { destination_ = target; }
  Vec3 destination() const { return destination_; }
  void Stop() { isStopped = true; }
  void Resume() { isStopped = false; }
  static void Describe(TypeBuilder<NavigationAgent>& b) {
    b.Field<&NavigationAgent::speed>("speed").Field<&NavigationAgent::isStopped>("isStopped");
  }

 private:
  Vec3 destination_;
};

}  // namespace tinwing
