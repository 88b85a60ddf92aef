// tinwing: the game. With a display it opens a window and runs until quit; with --headless it runs
// the same simulation for a number of frames and prints a one-line JSON summary as its last line.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_paths.h"
#include "app/command_line.h"
#include "app/summary.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/log.h"

namespace {

using namespace tinwing;

constexpr int kExitContent = 65;  // content could not be loaded
constexpr int kExitSystem = 70;   // window, data directory or output failed
constexpr int kExitTypes = 78;    // two of the program's own types share a name (a build fault)

// Opens the run's log in the data directory before anything else logs, so the file holds the
// whole run, up to the reason it stopped (failures are logged as errors, not only printed). A
// directory that cannot be made is reported by the engine's start.
void StartRunLog(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  OpenLogFile((std::filesystem::path(dataDir) / "tinwing.log").string());
  LogInfo("tinwing starting; data directory " + dataDir);
}

int Run(const Options& o) {
  EngineSetup setup;
  EngineConfig& config = setup.config;
  config.contentDir = o.content.empty() ? DefaultContentDir() : o.content;
  config.generatedDir = o.generated.empty() ? DefaultGeneratedDir() : o.generated;
  config.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  config.headless = o.headless;
  config.autopilot = o.autopilot;
  config.seed = o.seedGiven ? o.seed : (o.headless ? 1 : ClockSeed());
  setup.audioDevice = !o.headless;
  setup.window.width = o.width;
  setup.window.height = o.height;
  setup.window.fullscreen = o.fullscreen;
  setup.window.vsync = o.vsync == "on";
  setup.modules = {InstallGame};
  setup.typesOnly = o.listTypes;
  setup.startScene = o.scene;
  if (!o.listTypes) StartRunLog(config.dataDir);

  Engine engine;
  std::string error;
  switch (StartEngine(engine, setup, error)) {
    case StartFailure::None:
      break;
    case StartFailure::Types:
      LogError(error);
      return kExitTypes;
    case StartFailure::Scene:
      LogError("--scene: " + error);
      return kExitUsage;
    case StartFailure::Window:
      LogError(error);
      return kExitSystem;
    case StartFailure::Init:
      LogError(error);
      return error.find("data directory") != std::string::npos ? kExitSystem : kExitContent;
  }
  if (o.listTypes) {
    std::fputs(engine.ListTypes().c_str(), stdout);
    return 0;
  }
  if (!engine.LoadScene(o.scene, error)) {
    LogError(error);
    return kExitContent;
  }

  // Headless runs are bounded (600 frames unless told); a window runs until quit or --frames.
  const int frames = o.frames >= 0 ? o.frames : (o.headless ? 600 : -1);
  const bool fixedDt = o.headless || o.dt > 0;
  const float dt = o.dt > 0 ? o.dt : 1.0f / 60.0f;

  FrameTimes times;
  std::size_t aliveMax = engine.world().objectCount();
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  int ran = 0;
  for (; frames < 0 || ran < frames; ++ran) {
    Clock::time_point begin = Clock::now();
    float frameDt = dt;
    if (!fixedDt) {
      // Real time since the previous frame; a stall (window drag, debugger) counts as 1/3 s.
      frameDt =
          ran == 0 ? dt : std::min(0.333f, std::chrono::duration<float>(begin - last).count());
    }
    last = begin;
    // The screenshot is the frame shown last, even when that frame ends with a scene switch.
    if (!o.screenshot.empty() && ran == frames - 1) RequestScreenshot(engine);
    engine.RunFrame(frameDt);
    times.Add(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    aliveMax = std::max(aliveMax, engine.world().objectCount());
    std::string loadError = engine.TakeLoadError();
    if (!loadError.empty()) {
      LogError(loadError);
      return kExitContent;
    }
    if (engine.quitRequested()) {
      ++ran;
      break;
    }
  }
  engine.Shutdown();

  int code = 0;
  if (!o.screenshot.empty() && !SaveScreenshot(engine, o.screenshot, error)) {
    LogError("screenshot " + o.screenshot + ": " + error);
    code = kExitSystem;
  }
  if (o.headless) {
    Summary s;
    s.frames = ran;
    s.seconds = engine.world().time().time();
    s.scene = engine.world().scenes().activeName();
    s.stats = engine.world().runStats();
    s.objectsAlive = engine.world().objectCount();
    s.objectsAliveMax = aliveMax;
    s.frameMsMedian = times.Percentile(0.5);
    s.frameMsP99 = times.Percentile(0.99);
    std::fflush(stderr);
    std::printf("%s\n", SummaryLine(s).c_str());
    std::fflush(stdout);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const CommandLine cl = ParseCommandLine(argc, argv, o);
  if (!cl.run) {
    std::fputs(cl.message.c_str(), cl.exitCode == 0 ? stdout : stderr);
    return cl.exitCode;
  }
  return Run(o);
}
