// Frame time and game time. Set by the engine each frame; read by components.
// Header only; advanced by engine/core/frame_clock.cpp.
#pragma once

#include <cstdint>

namespace tinwing {

class Time {
 public:
  // Scaled seconds of this frame; inside OnPhysicsStep it is the fixed step instead.
  float deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Physics step length in seconds (0.02 by default); must be > 0.
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float s) {
    if (s > 0) fixedDeltaTime_ = s;
  }
  // Scaled seconds since the process started running frames.
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  // 1 is normal speed, 0 pauses: no physics steps, no scaled time, routines wait. Negative reads 0.
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  // Frames begun since start.
  uint64_t frameCount() const { return frameCount_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

 private:
  friend class FrameClock;  // engine side
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  double time_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
  bool inPhysicsStep_ = false;
};

}  // namespace tinwing
