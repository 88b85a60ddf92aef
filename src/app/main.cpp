// tinwing: the game. With a display it opens a window and runs until quit; with --headless it runs
// the same simulation for a number of frames and prints a one-line JSON summary as its last line.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/summary.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/launch_options.h"
#include "platform/log.h"
#include "platform/run_stats.h"

namespace {

using namespace tinwing;

constexpr int kExitUsage = 64;    // bad command line
constexpr int kExitContent = 65;  // content could not be loaded
constexpr int kExitSystem = 70;   // window, data directory or output failed

struct Options {
  bool headless = false;
  std::string content;
  std::string generated;
  std::string scene = "0";
  int frames = -1;
  float dt = 0;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string screenshot;
  std::string soundLog;
  bool autopilot = false;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string vsync = "on";
  bool listTypes = false;
};

void InstallEverything(Engine& engine, bool withAudioDevice) {
  InstallCoreTypes(engine);
  InstallPhysics(engine);
  InstallRenderComponents(engine);
  InstallUi(engine);
  InstallAudio(engine, withAudioDevice);
  InstallGame(engine);
}

int Run(const Options& o) {
  LaunchOptions& launch = GameLaunchOptions();
  launch.autopilot = o.autopilot;
  launch.headless = o.headless;

  // One line per sound as it starts: the device frame it starts at, whether it loops, the clip's
  // length and path. Opened before the engine so that it outlives it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> soundLog(nullptr, &std::fclose);
  if (!o.soundLog.empty()) {
    soundLog.reset(std::fopen(o.soundLog.c_str(), "w"));
    if (!soundLog) {
      std::fprintf(stderr, "tinwing: cannot write the sound log %s\n", o.soundLog.c_str());
      return kExitSystem;
    }
    // Line-buffered, so a run that is stopped from outside still leaves every line written.
    std::setvbuf(soundLog.get(), nullptr, _IOLBF, 0);
    std::fputs("# output_frame loop|once seconds clip\n", soundLog.get());
  }

  Engine engine;
  InstallEverything(engine, !o.headless && !o.listTypes);
  if (AudioSystem* audio = engine.world().Subsystem<AudioSystem>(); audio && soundLog) {
    std::FILE* f = soundLog.get();
    audio->SetStartListener([f](const AudioSystem::VoiceStart& v) {
      std::fprintf(f, "%lld %s %.4f %s\n", static_cast<long long>(v.outputFrame),
                   v.loop ? "loop" : "once", v.clip->length(), v.clip->path().c_str());
    });
  }
  if (o.listTypes) {
    std::fputs(engine.ListTypes().c_str(), stdout);
    return 0;
  }

  std::string error;
  if (!o.headless) {
    WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    window.fullscreen = o.fullscreen;
    window.vsync = o.vsync == "on";
    if (!InstallWindow(engine, window, error)) {
      std::fprintf(stderr, "tinwing: %s\n", error.c_str());
      return kExitSystem;
    }
  }

  EngineConfig config;
  config.contentDir = o.content.empty() ? DefaultContentDir() : o.content;
  config.generatedDir = o.generated.empty() ? DefaultGeneratedDir() : o.generated;
  config.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  config.headless = o.headless;
  config.seed = o.seedGiven ? o.seed : (o.headless ? 1 : ClockSeed());
  if (!engine.Init(config, error)) {
    std::fprintf(stderr, "tinwing: %s\n", error.c_str());
    return error.find("data directory") != std::string::npos ? kExitSystem : kExitContent;
  }
  if (!engine.LoadScene(o.scene, error)) {
    std::fprintf(stderr, "tinwing: %s\n", error.c_str());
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
      std::fprintf(stderr, "tinwing: %s\n", loadError.c_str());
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
    std::fprintf(stderr, "tinwing: screenshot %s: %s\n", o.screenshot.c_str(), error.c_str());
    code = kExitSystem;
  }
  if (o.headless) {
    Summary s;
    s.frames = ran;
    s.seconds = engine.world().time().time();
    s.scene = engine.world().scenes().activeName();
    s.stats = GameRunStats();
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
  CLI::App cli{"Tinwing, an arcade flying game. Without --headless it opens a window."};
  cli.add_flag("--headless", o.headless,
               "Run with no window, audio or GPU; print a JSON summary line at the end");
  cli.add_option("--content", o.content,
                 "Content directory (default: the content beside the binary)");
  cli.add_option("--generated", o.generated,
                 "Generated-content directory (default: ../generated beside the binary)");
  cli.add_option("--scene", o.scene, "Scene to start: name or build index (default 0, the splash)");
  cli.add_option("--frames", o.frames, "Frames to run (headless default 600; windowed: until quit)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--dt", o.dt,
                 "Fixed frame time in seconds (default 1/60 headless, real time windowed)")
      ->check(CLI::Range(0.0001, 1.0));
  auto* seed =
      cli.add_option("--seed", o.seed, "Random seed (default 1 headless, from the clock windowed)");
  cli.add_option("--data-dir", o.dataDir,
                 "Preference store and log directory (default: the per-user data directory)");
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
  cli.add_option("--sound-log", o.soundLog,
                 "Write the device frame and clip of every sound as it starts to this file");
  cli.add_flag("--autopilot", o.autopilot,
               "A built-in pilot flies for pickups and away from traffic");
  cli.add_option("--width", o.width, "Window width in pixels (default 1280)")
      ->check(CLI::Range(64, 16384));
  cli.add_option("--height", o.height, "Window height in pixels (default 720)")
      ->check(CLI::Range(64, 16384));
  cli.add_flag("--fullscreen", o.fullscreen, "Desktop-sized fullscreen window");
  cli.add_option("--vsync", o.vsync, "Wait for the display's refresh: on or off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  cli.add_flag("--list-types", o.listTypes, "Print every content type with its fields and exit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  o.seedGiven = seed->count() > 0;
  return Run(o);
}
