// How the process was started, as far as the game needs to know. The app hands it to the engine
// (EngineConfig), which gives it to the game through World::launchOptions(); header only.
#pragma once

namespace tinwing {

struct LaunchOptions {
  // --autopilot: a built-in pilot flies the airplane (demos, soak runs, benchmarks).
  bool autopilot = false;
  // --headless: no window, audio device or GPU.
  bool headless = false;
};

}  // namespace tinwing
