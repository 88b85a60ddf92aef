// Cost of one preference write as the game does it: an upsert in its own committed transaction,
// WAL journal, synchronous FULL. Reports the median and 99th percentile of single writes, since a
// coin pickup pays for one write, not for an average over a batch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backends/sqlite/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

// The store lives on the same disk as the working directory (not a RAM-backed temp dir), so
// the sync cost is real.
fs::path BenchDir() { return fs::current_path() / ("bench_store_" + std::to_string(::getpid())); }

void Percentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_StoreUpsertFull(benchmark::State& state) {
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
    const auto start = std::chrono::steady_clock::now();
    store->SetInt("Coins" + std::to_string(i % keys), i);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    ++i;
  }
  Percentiles(state, micros);
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreUpsertFull)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A coin pickup: the bank's one-statement addition followed by its checkpoint.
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
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(store->AddInt("MoneyInBank", 1));
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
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

}  // namespace

BENCHMARK_MAIN();
