// tinwing: the game. With a display it opens a window and runs until quit; with --headless it runs
// the same simulation for a number of frames and prints a one-line JSON summary as its last line.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "app/command_line.h"
#include "app/summary.h"
#include "engine/audio/audio_system.h"
#include "engine/core/content_hash.h"
#include "engine/core/input_recorder.h"
#include "engine/core/replay_file.h"
#include "engine/core/script_player.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "engine/start/start_trace.h"
#include "engine/ui/content_error_notice.h"
#include "platform/log.h"

namespace {

using namespace tinwing;

constexpr int kExitScript = 1;    // a --script step failed
constexpr int kExitContent = 65;  // content could not be loaded, or a replay is of other content
constexpr int kExitSystem = 70;   // window, data directory or output failed, or progress unsaved
constexpr int kExitTypes = 78;    // two of the program's own types share a name (a build fault)
constexpr int kExitInUse = 75;    // another game process is using the data directory

// The system-wide monotonic clock, so that a launcher can compare it with its own start time.
double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The machine's date in its local time zone; 1970-01-01 if the clock cannot be read.
CalendarDate LocalToday() {
  const time_t now = time(nullptr);
  tm local{};
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

#ifndef TINWING_VERSION
#define TINWING_VERSION "unversioned"
#endif
constexpr const char* kBuildVersion = TINWING_VERSION;

// The replay's header must match this build and this content; false with the message and exit
// code when it does not.
bool CheckReplay(const ReplayHeader& recorded, uint64_t contentHash, std::string& error) {
  if (recorded.buildVersion != kBuildVersion) {
    error =
        "it was recorded by build " + recorded.buildVersion + ", this is build " + kBuildVersion;
    return false;
  }
  if (recorded.contentHash != contentHash) {
    error =
        "it was recorded against other content (the files under the content directories "
        "differ)";
    return false;
  }
  return true;
}

// Puts the recorded run's stored values into the replay's (empty, in-memory) store.
void StartFrom(PreferenceStore& store, const std::vector<StoredEntry>& entries) {
  for (const StoredEntry& entry : entries) {
    if (const int* i = std::get_if<int>(&entry.value))
      store.SetInt(entry.key, *i);
    else if (const float* f = std::get_if<float>(&entry.value))
      store.SetFloat(entry.key, *f);
    else
      store.SetString(entry.key, std::get<std::string>(entry.value));
  }
}

// Opens the run's log in the data directory before anything else logs, so the file holds the
// whole run, up to the reason it stopped (failures are logged as errors, not only printed). A
// directory that cannot be made is reported by the engine's start.
void StartRunLog(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  OpenLogFile((std::filesystem::path(dataDir) / "tinwing.log").string());
  LogInfo("tinwing starting; data directory " + dataDir);
}

int Run(Options o) {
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

  std::vector<ScriptStep> steps;
  std::string error;
  if (!o.script.empty() && !LoadScriptFile(o.script, steps, error)) {
    std::fprintf(stderr, "tinwing: %s\n", error.c_str());
    return kExitUsage;
  }

  EngineSetup setup;
  EngineConfig& config = setup.config;
  config.contentDir = o.content.empty() ? DefaultContentDir() : o.content;
  config.generatedDir = o.generated.empty() ? DefaultGeneratedDir() : o.generated;

  // A replay brings the scene, seed, pilot and frame times of its run.
  Replay replay;
  uint64_t contentHash = 0;
  if (!o.record.empty() || !o.replay.empty()) {
    if (!HashContentRoots({config.contentDir, config.generatedDir}, contentHash, error)) {
      std::fprintf(stderr, "tinwing: %s\n", error.c_str());
      return kExitContent;
    }
  }
  if (!o.replay.empty()) {
    if (!LoadReplayFile(o.replay, replay, error)) {
      std::fprintf(stderr, "tinwing: %s\n", error.c_str());
      return kExitUsage;
    }
    if (!CheckReplay(replay.header, contentHash, error)) {
      std::fprintf(stderr, "tinwing: replay %s refused: %s\n", o.replay.c_str(), error.c_str());
      return kExitContent;
    }
    o.scene = replay.header.scene;
    o.seed = replay.header.seed;
    o.seedGiven = true;
    o.autopilot = replay.header.autopilot;
    o.date = replay.header.date;
    o.dateGiven = true;
    o.frames = static_cast<int>(replay.frames.size());
  }
  config.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  config.headless = o.headless;
  config.autopilot = o.autopilot;
  // A recorded or replayed run switches scenes at the frame the game allows it, whatever the
  // reader's pace, as a headless run does: the replay must switch at the same frame.
  config.waitForSceneReads = o.headless || !o.record.empty() || !o.replay.empty();
  // A replay never touches the stored progress: its store is in memory, and starts from the
  // values the recorded run started from.
  config.useStore = o.replay.empty();
  config.seed = o.seedGiven ? o.seed : (o.headless ? 1 : ClockSeed());
  config.today = o.dateGiven ? o.date : LocalToday();
  setup.audioDevice = !o.headless;
  setup.window.width = o.width;
  setup.window.height = o.height;
  setup.window.fullscreen = o.fullscreen;
  setup.window.vsync = o.vsync == "on";
  setup.modules = {InstallGame};
  setup.typesOnly = o.listTypes;
  setup.startScene = o.scene;
  if (!o.listTypes) StartRunLog(config.dataDir);
  StartTraceMark("command line and run log");

  // Opened once the store is, whose contents the header holds; frames come only later.
  ReplayWriter recording;

  Engine engine;
  ScriptPlayer* script = nullptr;
  InputReplayer* replayer = nullptr;
  setup.addLateSubsystems = [&](Engine& e) {
    if (!o.script.empty()) {
      ScriptPlayer::Hooks hooks;
      if (!o.headless) {
        hooks.requestScreenshot = [&e] { RequestScreenshot(e); };
        hooks.saveScreenshot = [&e](const std::string& file, std::string& err) {
          return SaveScreenshot(e, file, err);
        };
      }
      script = &e.AddSubsystem(
          std::make_unique<ScriptPlayer>(e.world(), std::move(steps), o.headless, hooks));
    }
    // Last of the input sources, so that it keeps what the script added to the devices.
    if (!o.record.empty()) e.AddSubsystem(std::make_unique<InputRecorder>(e.world(), recording));
    if (!o.replay.empty())
      replayer =
          &e.AddSubsystem(std::make_unique<InputReplayer>(e.world(), std::move(replay.frames)));
  };
  switch (StartEngine(engine, setup, error)) {
    case StartFailure::None:
      if (AudioSystem* audio = engine.world().Subsystem<AudioSystem>(); audio && soundLog) {
        std::FILE* f = soundLog.get();
        audio->SetStartListener([f](const AudioSystem::VoiceStart& v) {
          std::fprintf(f, "%lld %s %.4f %s\n", static_cast<long long>(v.outputFrame),
                       v.loop ? "loop" : "once", v.clip->length(), v.clip->path().c_str());
        });
      }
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
      if (engine.dataDirInUse()) return kExitInUse;
      return error.find("data directory") != std::string::npos ? kExitSystem : kExitContent;
  }
  if (o.listTypes) {
    std::fputs(engine.ListTypes().c_str(), stdout);
    return 0;
  }
  if (!o.record.empty()) {
    const ReplayHeader header{kBuildVersion,
                              contentHash,
                              config.seed,
                              o.autopilot,
                              o.scene,
                              config.today,
                              engine.world().store().Entries()};
    if (!recording.Open(o.record, header, error)) {
      LogError(error);
      return kExitSystem;
    }
  }
  if (!o.replay.empty()) StartFrom(engine.world().store(), replay.header.store);
  if (!engine.LoadScene(o.scene, error)) {
    LogError(error);
    return kExitContent;
  }
  StartTraceMark("first scene loaded");

  // Headless runs are bounded (600 frames unless told); a window runs until quit or --frames. A
  // script without --frames runs until it is done.
  const int frames = o.frames >= 0 ? o.frames : (o.headless && script == nullptr ? 600 : -1);
  const bool fixedDt = o.headless || o.dt > 0;
  const float dt = o.dt > 0 ? o.dt : 1.0f / 60.0f;

  FrameTimes times;
  std::size_t aliveMax = engine.world().objectCount();
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  double firstFrameClock = 0;  // CLOCK_MONOTONIC seconds when the first frame was shown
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
    if (replayer != nullptr) frameDt = replayer->nextFrameTime();
    // The screenshot is the frame shown last, even when that frame ends with a scene switch.
    if (!o.screenshot.empty() && ran == frames - 1) RequestScreenshot(engine);
    engine.RunFrame(frameDt);
    times.Add(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    if (ran == 0) {
      firstFrameClock = MonotonicSeconds();
      StartTraceEnd();
    }
    aliveMax = std::max(aliveMax, engine.world().objectCount());
    // Bad content ends a headless run (scripts and CI see the exit code); with a window the
    // player sees the message and the game goes back to a scene that loaded, if there is one.
    std::string loadError = engine.TakeLoadError();
    if (!loadError.empty()) {
      LogError(loadError);
      if (o.headless || !ShowContentErrorAndGoBack(engine, loadError)) return kExitContent;
    }
    if (engine.quitRequested() || (script != nullptr && (script->failed() || script->finished()))) {
      ++ran;
      break;
    }
  }
  engine.Shutdown();

  int code = 0;
  if (!o.record.empty()) {
    if (recording.Finish(error)) {
      const double minutes = engine.world().time().unscaledTime() / 60.0;
      std::fprintf(stderr, "tinwing: recorded %u frames in %s: %llu bytes, %.0f bytes per minute\n",
                   recording.frames(), o.record.c_str(),
                   static_cast<unsigned long long>(recording.bytesWritten()),
                   minutes > 0 ? static_cast<double>(recording.bytesWritten()) / minutes : 0.0);
    } else {
      std::fprintf(stderr, "tinwing: replay %s: %s\n", o.record.c_str(), error.c_str());
      code = kExitSystem;
    }
  }
  if (script != nullptr) {
    script->RunEnded();
    if (script->failed()) {
      std::fprintf(stderr, "tinwing: script %s: %s\n", o.script.c_str(), script->failure().c_str());
      code = kExitScript;
    }
  }
  // The store retried at the quit: what it still holds in memory ends with the process.
  if (const std::string unsaved = engine.world().store().saveProblem(); !unsaved.empty()) {
    std::fprintf(stderr, "tinwing: progress of this session was not saved: %s (see tinwing.log)\n",
                 unsaved.c_str());
    code = kExitSystem;
  }
  if (!o.screenshot.empty() && !SaveScreenshot(engine, o.screenshot, error)) {
    LogError("screenshot " + o.screenshot + ": " + error);
    code = kExitSystem;
  }
  if (o.frameTimes) {
    std::printf(
        "{\"frames\":%d,\"frame_ms_median\":%.4f,\"frame_ms_p99\":%.4f,"
        "\"first_frame_clock\":%.6f}\n",
        ran, times.Percentile(0.5), times.Percentile(0.99), firstFrameClock);
    std::fflush(stdout);
  }
  // A recorded run prints it in a window too, so that its replay can be checked against it.
  if (o.headless || !o.record.empty() || !o.replay.empty()) {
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
  StartTraceMark("main");
  Options o;
  const CommandLine cl = ParseCommandLine(argc, argv, o);
  if (!cl.run) {
    std::fputs(cl.message.c_str(), cl.exitCode == 0 ? stdout : stderr);
    return cl.exitCode;
  }
  return Run(std::move(o));
}
