// Cost of preference writes as the game makes them, on the frame: a value set and the bank's
// addition on every coin (both handed to the store's writer thread), the time until a coin is
// acknowledged (committed to the WAL journal, synchronous NORMAL, and checkpointed), and what a
// coin adds to a whole frame of the city scene. Reports the median and 99th percentile of single
// writes and frames, since a coin pickup pays for one write, not for an average over a batch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/backends/sqlite/sqlite_store.h"
#include "harness/harness.h"
#include "platform/log.h"

namespace {

using namespace tinwing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The store lives on the same disk as the working directory (not a RAM-backed temp dir), so
// the sync cost is real.
fs::path BenchDir() { return fs::current_path() / ("bench_store_" + std::to_string(::getpid())); }

double Percentile(std::vector<double>& values, int percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

void Percentiles(benchmark::State& state, std::vector<double>& micros,
                 const std::string& prefix = "") {
  if (micros.empty()) return;
  state.counters[prefix + "median_us"] = Percentile(micros, 50);
  state.counters[prefix + "p99_us"] = Percentile(micros, 99);
}

void BM_StoreUpsert(benchmark::State& state) {
  const fs::path dir = BenchDir();
  fs::remove_all(dir);
  std::string error;
  auto store = tinwing::SqlitePreferenceStore::Open(dir.string(), error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int keys = static_cast<int>(state.range(0));
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    store->SetInt("Coins" + std::to_string(i % keys), i);
    micros.push_back(MicrosSince(start));
    ++i;
  }
  Percentiles(state, micros);
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreUpsert)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A coin pickup: the bank's one-statement addition.
void BM_StoreBankAdd(benchmark::State& state) {
  const fs::path dir = BenchDir();
  fs::remove_all(dir);
  std::string error;
  auto store = tinwing::SqlitePreferenceStore::Open(dir.string(), error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(store->AddInt("MoneyInBank", 1));
    micros.push_back(MicrosSince(start));
  }
  Percentiles(state, micros);
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreBankAdd)->Unit(benchmark::kMicrosecond);

void BM_StoreRead(benchmark::State& state) {
  const fs::path dir = BenchDir();
  fs::remove_all(dir);
  std::string error;
  auto store = tinwing::SqlitePreferenceStore::Open(dir.string(), error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int k = 0; k < 100; ++k) store->SetInt("Coins" + std::to_string(k), k);
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("Coins" + std::to_string(i++ % 100)));
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMicrosecond);

// Frames of the city scene flown by the autopilot, the store on the working directory's disk.
// Half the frames, chosen at random (a fixed pattern would follow the frames that run no physics
// step), collect a coin into the bank inside the frame, as a pickup does. Frames in which the
// autopilot itself picked something up do much more than write the bank and are left out of
// both sets (`pickup_frames`). `p99_ratio` is the 99th percentile of coin frames over that of
// the others.
void BM_CityFrameCoin(benchmark::State& state) {
  SetLogLevel(LogLevel::Error);
  const fs::path dir = BenchDir();
  fs::remove_all(dir);
  std::vector<double> plain, coin;
  long long pickups = 0;
  {
    HarnessOptions options;
    options.seed = 7;
    options.autopilot = true;
    options.dataDir = dir.string();
    Harness h(options);
    if (!h.LoadScene("S3_CityToy")) {
      state.SkipWithError(h.lastError().c_str());
      return;
    }
    PreferenceStore& store = h.store();
    h.Step(300);
    plain.reserve(state.max_iterations);
    coin.reserve(state.max_iterations);
    std::mt19937 random(7);
    for (auto _ : state) {
      const bool collect = (random() & 1) != 0;
      const int before = store.GetInt("MoneyInBank");
      const auto start = Clock::now();
      if (collect) store.AddInt("MoneyInBank", 1);
      h.Step(1);
      const double micros = MicrosSince(start);
      if (store.GetInt("MoneyInBank") != before + (collect ? 1 : 0))
        ++pickups;
      else
        (collect ? coin : plain).push_back(micros);
    }
  }
  fs::remove_all(dir);
  state.counters["coin_frames"] = static_cast<double>(coin.size());
  state.counters["pickup_frames"] = static_cast<double>(pickups);
  const double coinP99 = Percentile(coin, 99), plainP99 = Percentile(plain, 99);
  Percentiles(state, plain, "plain_");
  Percentiles(state, coin, "coin_");
  state.counters["p99_ratio"] = plainP99 > 0 ? coinP99 / plainP99 : 0;
}
BENCHMARK(BM_CityFrameCoin)->Iterations(6000)->Unit(benchmark::kMillisecond);

// A coin until it is acknowledged: handed to the writer thread and committed to the journal,
// checkpoint included. The frame does not wait for this; a kill loses the coin only inside it.
void BM_StoreBankAddAcknowledged(benchmark::State& state) {
  const fs::path dir = BenchDir();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  auto store = SqlitePreferenceStore::OpenFile((dir / "prefs.db").string(), error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    store->AddInt("MoneyInBank", 1);
    store->WaitForWrites();
    micros.push_back(MicrosSince(start));
  }
  Percentiles(state, micros);
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreBankAddAcknowledged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
