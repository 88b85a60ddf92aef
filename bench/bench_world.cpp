// Frame time of the city scene flown by the autopilot: headless (simulation only) and rendered
// with Mesa's software renderer through SDL's offscreen driver at 1280 x 720. Each iteration is
// one frame of 1/60 s; runs end and the scene reloads along the way, as in a long session.
// Reports the median and 99th percentile of single frames, and the process's resident memory at
// the start and the end of the timed frames (a driver queueing frames shows as growth).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/install.h"
#include "harness/harness.h"
#include "support/allocation_counter.h"
#include "support/steady_city.h"

namespace {

using namespace tinwing;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 300;

void Percentiles(benchmark::State& state, std::vector<double>& millis) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  state.counters["median_ms"] = millis[millis.size() / 2];
  state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
}

// Resident memory of this process in MB, from /proc (0 where there is none).
double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

void RunFrames(benchmark::State& state, Engine& engine) {
  for (int i = 0; i < kWarmUpFrames; ++i) engine.RunFrame(kFrame);
  state.counters["rss_start_mb"] = ResidentMb();
  std::vector<double> millis;
  millis.reserve(100000);
  std::size_t objectsMax = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.RunFrame(kFrame);
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    objectsMax = std::max(objectsMax, engine.world().objectCount());
  }
  Percentiles(state, millis);
  state.counters["rss_end_mb"] = ResidentMb();
  state.counters["objects_max"] = static_cast<double>(objectsMax);
}

void BM_CityHeadless(benchmark::State& state) {
  {
    HarnessOptions options;
    options.seed = 7;
    options.autopilot = true;
    Harness h(options);
    if (!h.LoadScene("S3_CityToy")) {
      state.SkipWithError(h.lastError().c_str());
    } else {
      RunFrames(state, h.engine());
    }
  }
}
BENCHMARK(BM_CityHeadless)->Iterations(36000)->Unit(benchmark::kMillisecond);

// The city flown by the autopilot with seed 7, its store in `dataDir`; windowed unless headless.
EngineSetup CitySetup(const fs::path& dataDir, bool headless) {
  EngineSetup setup;
  setup.audioDevice = !headless;
  setup.window.vsync = false;
  setup.modules = {InstallGame};
  setup.config.contentDir = TINWING_CONTENT_DIR;
  setup.config.generatedDir = TINWING_GENERATED_DIR;
  setup.config.dataDir = dataDir.string();
  setup.config.seed = 7;
  setup.config.headless = headless;
  setup.config.autopilot = true;
  return setup;
}

void BM_CityRendered(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path dataDir =
      fs::temp_directory_path() / ("bench_world_" + std::to_string(::getpid()));
  {
    Engine engine;
    const EngineSetup setup = CitySetup(dataDir, /*headless=*/false);
    std::string error;
    if (StartEngine(engine, setup, error) != StartFailure::None ||
        !engine.LoadScene("S3_CityToy", error)) {
      state.SkipWithError(error.c_str());
    } else {
      RunFrames(state, engine);
    }
  }
  std::error_code ec;
  fs::remove_all(dataDir, ec);
}
BENCHMARK(BM_CityRendered)->Iterations(1800)->Unit(benchmark::kMillisecond);

// Heap allocations of the project's own code per steady frame, rendered and headless (operator
// new only: the GL driver allocates with malloc and is not counted). The spawners are paused after
// warm-up and the frames measured once what they spawned has passed, as in the steady-frame test.
void SteadyAllocations(benchmark::State& state, bool headless) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path dataDir =
      fs::temp_directory_path() / ("bench_world_alloc_" + std::to_string(::getpid()));
  {
    Engine engine;
    const EngineSetup setup = CitySetup(dataDir, headless);
    std::string error;
    if (StartEngine(engine, setup, error) != StartFailure::None ||
        !engine.LoadScene("S3_CityToy", error)) {
      state.SkipWithError(error.c_str());
    } else {
      for (int i = 0; i < 600; ++i) engine.RunFrame(kFrame);
      game::PauseSpawners(engine.world());
      for (int i = 0; i < 600; ++i) engine.RunFrame(kFrame);
      long long allocations = 0, frames = 0;
      for (auto _ : state) {
        AllocationCounter counter;
        engine.RunFrame(kFrame);
        allocations += counter.count();
        ++frames;
      }
      state.counters["allocations_per_frame"] =
          frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    }
  }
  std::error_code ec;
  fs::remove_all(dataDir, ec);
}
void BM_CityRenderedSteadyAllocations(benchmark::State& state) { SteadyAllocations(state, false); }
void BM_CityHeadlessSteadyAllocations(benchmark::State& state) { SteadyAllocations(state, true); }
BENCHMARK(BM_CityHeadlessSteadyAllocations)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityRenderedSteadyAllocations)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
