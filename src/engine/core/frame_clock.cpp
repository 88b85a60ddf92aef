/*
 * Advances and resets a Time in place, keeping no state of its own.
 */
#include "engine/core/frame_clock.h"

#include <cmath>

namespace tinwing {

void FrameClock::BeginFrame(Time& time, float unscaledDt) {
  if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
  ++time.frameCount_;
  time.unscaledDeltaTime_ = unscaledDt;
  // At time scale 0.5, a 0.02 s frame adds 0.01 to time_ but 0.02 to unscaledTime_.
  time.deltaTime_ = unscaledDt * time.timeScale_;
  time.time_ += time.deltaTime_;
  time.unscaledTime_ += unscaledDt;
}

void FrameClock::Reset(Time& time) {
  time.deltaTime_ = 0;
  time.unscaledDeltaTime_ = 0;
  time.time_ = 0;
  time.unscaledTime_ = 0;
  time.frameCount_ = 0;
  time.inPhysicsStep_ = false;
}

}  // namespace tinwing
