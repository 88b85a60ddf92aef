// How the process was started, as far as the game needs to know. The app fills it from the
// command line before the first scene loads; tests set it directly.
#pragma once

namespace tinwing {

struct LaunchOptions {
  // --autopilot: a built-in pilot flies the airplane (demos, soak runs, benchmarks).
  bool autopilot = false;
  // --headless: no window, audio device or GPU.
  bool headless = false;
};

// The process's launch options (one per process).
LaunchOptions& GameLaunchOptions();

}  // namespace tinwing
