// Scene changes through the fader: ten changes between the shipped main menu and the city
// (menu -> city -> menu ...), each a full fade-out, load and fade-in, played at a steady 60 frames
// per second as a player would see them. Reports the worst frame and where it fell (the frame
// that builds the new scene is the usual one), headless and rendered (SDL_VIDEODRIVER=offscreen,
// Mesa llvmpipe, unless SDL_VIDEODRIVER is set). The goal: no frame over 50 ms.
//
//   bench_sceneflow --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/install.h"
#include "game/core/constants.h"
#include "game/sceneflow/scene_fader.h"
#include "harness/harness.h"
#include "platform/log.h"

namespace {

using namespace tinwing;
using namespace tinwing::game;
using Clock = std::chrono::steady_clock;

constexpr int kChanges = 10;
constexpr float kDt = 1.0f / 60.0f;

struct Worst {
  double ms = 0;
  int change = -1;
  bool switchFrame = false;  // the frame ended with the scene switch
};

// Runs one frame paced to real time (the scene reader works on its own thread meanwhile, as in a
// real run) and returns its wall time in milliseconds.
double TimedFrame(Harness& h, Clock::time_point& next) {
  std::this_thread::sleep_until(next);
  next += std::chrono::microseconds(16667);
  const Clock::time_point begin = Clock::now();
  h.Step(1, kDt);
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void RunChanges(benchmark::State& state, bool rendered) {
  SetLogLevel(LogLevel::Error);
  if (rendered) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  }
  for (auto _ : state) {
    Harness h;
    if (rendered) {
      WindowOptions o;
      o.vsync = false;
      std::string error;
      if (!InstallWindow(h.engine(), o, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    if (!h.LoadScene(game::Scenes::MainMenu)) {
      state.SkipWithError(h.lastError().c_str());
      return;
    }
    Worst worst;
    Clock::time_point next = Clock::now();
    int frames = 0, over = 0;
    std::vector<double> all;
    for (int change = 0; change < kChanges; ++change) {
      const std::string from = h.world().scenes().activeName();
      // Let the opening fade-in finish, as a player would before pressing a button.
      for (int i = 0; i < 100; ++i) TimedFrame(h, next);
      SceneFader::Instance().LoadScene(change % 2 == 0 ? game::Scenes::Scene1
                                                       : game::Scenes::MainMenu);
      double changeWorst = 0, switchMs = 0;
      // The fade-out and the switch, then the new scene's first frames.
      for (int i = 0, after = 0; i < 600 && after < 10; ++i) {
        const double ms = TimedFrame(h, next);
        ++frames;
        all.push_back(ms);
        const bool switched = h.world().scenes().activeName() != from;
        if (switched) ++after;
        if (switched && after == 1) switchMs = ms;
        if (ms > 50) ++over;
        changeWorst = std::max(changeWorst, ms);
        if (ms > worst.ms) worst = {ms, change, switched && after == 1};
      }
      std::fprintf(stderr, "%s change %d %s -> %s: worst frame %.1f ms, switch frame %.1f ms\n",
                   rendered ? "rendered" : "headless", change + 1, from.c_str(),
                   h.world().scenes().activeName().c_str(), changeWorst, switchMs);
      if (h.world().scenes().activeName() == from) {
        state.SkipWithError("a scene change did not happen within 10 s");
        return;
      }
    }
    state.counters["worst_frame_ms"] = worst.ms;
    state.counters["worst_in_change"] = worst.change + 1;
    state.counters["worst_is_switch"] = worst.switchFrame ? 1 : 0;
    state.counters["frames_timed"] = frames;
    state.counters["frames_over_50ms"] = over;
    std::sort(all.begin(), all.end());
    state.counters["median_frame_ms"] = all.empty() ? 0 : all[all.size() / 2];
  }
}

void BM_FadedChangesHeadless(benchmark::State& state) { RunChanges(state, false); }
void BM_FadedChangesRendered(benchmark::State& state) { RunChanges(state, true); }
BENCHMARK(BM_FadedChangesHeadless)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FadedChangesRendered)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
