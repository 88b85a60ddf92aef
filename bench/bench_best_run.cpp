// Cost of the best run's path: encoding it on the frame the run ends (the part the main thread
// pays), reading it at the scene start, and writing it to disk on the data files' writer thread
// (temporary file, fsync, rename, directory fsync), for a 90-second run and a 20-minute one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/services/data_files.h"
#include "game/world/best_run_file.h"

namespace {

using namespace tinwing;
using namespace tinwing::game;
namespace fs = std::filesystem;

BestRun MadeRun(int samples) {
  BestRun run;
  run.origin = {0, 3, 0};
  run.finalDistance = samples / 2;
  run.samples.reserve(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const float t = static_cast<float>(i) * 0.1f;
    run.samples.push_back({{2.5f * std::sin(t), 3 + std::cos(t), 25 * t},
                           FromEuler({-10 * std::sin(t), 0, 30 * std::cos(t)}),
                           i / 2});
  }
  return run;
}

void BM_EncodeBestRun(benchmark::State& state) {
  const BestRun run = MadeRun(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string file = EncodeBestRun(run);
    bytes = file.size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeBestRun)->Arg(900)->Arg(12000)->Unit(benchmark::kMicrosecond);

void BM_DecodeBestRun(benchmark::State& state) {
  const std::string file = EncodeBestRun(MadeRun(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    BestRun run;
    std::string error;
    benchmark::DoNotOptimize(DecodeBestRun(file, run, error));
  }
}
BENCHMARK(BM_DecodeBestRun)->Arg(900)->Arg(12000)->Unit(benchmark::kMicrosecond);

// The whole replacement on the writer thread, on the disk of the working directory.
void BM_ReplaceBestRunFile(benchmark::State& state) {
  const fs::path dir = fs::current_path() / ("bench_best_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = EncodeBestRun(MadeRun(static_cast<int>(state.range(0))));
  {
    DiskDataFiles files(dir.string());
    for (auto _ : state) {
      files.Replace(kBestRunFileName, file);
      files.WaitForWrites();
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ReplaceBestRunFile)->Arg(900)->Arg(12000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
