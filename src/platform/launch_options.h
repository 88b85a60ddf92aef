// How the process was started, as far as the game needs to know. The app hands it to the engine
// (EngineConfig), which gives it to the game through World::launchOptions(); header only.
#pragma once

#include "platform/calendar_date.h"

namespace tinwing {

struct LaunchOptions {
  // --autopilot: a built-in pilot flies the airplane (demos, soak runs, benchmarks).
  bool autopilot = false;
  // --headless: no window, audio device or GPU.
  bool headless = false;
  // The day the game takes as today, read once at launch: the local date, or --date (a replay
  // brings the date it was recorded on).
  CalendarDate today;
};

}  // namespace tinwing
