// The engine's side of Time: advances the clock at the start of each frame and marks the physics
// steps. Only the frame loop and tests that drive time by hand use it.
#pragma once

#include "platform/time.h"

namespace tinwing {

class FrameClock {
 public:
  // Starts a frame of `unscaledDt` seconds (negative or non-finite counts as 0): bumps the frame
  // count and adds the frame time, scaled by the current time scale, to game time.
  static void BeginFrame(Time& time, float unscaledDt);
  static void SetInPhysicsStep(Time& time, bool inStep) { time.inPhysicsStep_ = inStep; }
  // Back to the state of a fresh process, keeping the time scale and fixed step.
  static void Reset(Time& time);
};

}  // namespace tinwing
