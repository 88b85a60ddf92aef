// A one-shot timer on the game clock (scaled time: a paused game does not advance it).
#pragma once

#include "platform/component.h"

namespace tinwing::game {

class Delay {
 public:
  // Starts running at once: ready `waitTime` seconds of game time from now.
  explicit Delay(float waitTime);
  // Starts the wait of `WaitTime` seconds again from now.
  void Reset();
  // True once the game clock has reached the end of the wait (equal counts as ready).
  bool IsReady() const;

  float WaitTime = 0;  // seconds

 private:
  double completionTime = 0;  // game time in seconds at which the wait is over
};

// A logging wrapper kept for the components that once used it: it discards every message. It is
// a component so that content that still attaches it loads.
class MyDebug : public Component {
 public:
  static constexpr const char* kTypeName = "MyDebug";
  static void Log(const char* /*msg*/) {}
};

}  // namespace tinwing::game
