// The airplane's cost per physics step and per frame, and its heap use: the movement law runs
// every fixed step, so it must not allocate. The counters come from the
// tests' allocation counter.
//
//   bench_game --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "game/core/sc_manager.h"
#include "game/flight/player_controls_custom.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "support/allocation_counter.h"

namespace {

using namespace tinwing;
using namespace tinwing::game;

// A gameplay scene with the HUD and the dynamic catalog airplane 2 (battery 110 s).
constexpr const char* kScene = R"({"objects": [
  {"id": "spawn", "name": "PlayerSpawnPoint", "position": [0, 5, 0]},
  {"name": "ScManager", "components": [{"type": "ScManager"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "coins", "name": "Coins", "components": [{"type": "RectPlacement"}, {"type": "Text"}]},
    {"id": "distance", "name": "Distance", "components": [{"type": "RectPlacement"}, {"type": "Text"}]},
    {"id": "charge", "name": "Charge", "components": [{"type": "RectPlacement"}, {"type": "Text"}]},
    {"id": "complete", "name": "LevelComplete", "active": false, "components": [{"type": "RectPlacement"}]}]},
  {"name": "UiManager", "components": [{"type": "UiManager", "fields": {"ClsUi": {
    "Panels": {"LevelComplete": {"ref": "complete"}},
    "Texts": {"MoneyCollected": [{"ref": "coins"}], "DistanceCovered": [{"ref": "distance"}],
              "BatteryChargeAmount": [{"ref": "charge"}]}}}}]},
  {"name": "AudioManager", "components": [{"type": "AudioManager"}]}]})";

struct Flight {
  Harness h;
  Ref<PlayerControlsCustom> plane;

  Flight() : h(Options()) { Restart(); }
  static HarnessOptions Options() {
    HarnessOptions o;
    o.contentDir = Harness::Fixture("game");
    return o;
  }
  void Restart() {
    // Written once: a write on every restart would keep the store's writer thread busy during the
    // measured frames that follow.
    if (h.store().GetInt("PlayerId", -1) != 2) h.store().SetInt("PlayerId", 2);
    h.LoadSceneText(kScene);
    h.input().SetVirtualAxis("Horizontal", 0.3f);  // steering on: the sideways move and lean run
    h.Step(3, 0.02f);
    plane = h.world().FindComponent<PlayerControlsCustom>();
  }
};

// The airplane's movement law alone: thrust, button steering, clamp.
void BM_AirplanePhysicsStep(benchmark::State& state) {
  SetLogLevel(LogLevel::Error);
  Flight f;
  AllocationCounter counter;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = counter.count();
    f.plane->OnPhysicsStep();
    allocations += counter.count() - before;
  }
  state.counters["allocs_per_step"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AirplanePhysicsStep);

// One whole frame of 0.02 s: input, one physics step (the airplane's law and the world step with
// its contacts), the airplane's per-frame rules with its HUD reports, routines and the frame end.
// Steady flight only: the flight starts again (untimed) a second before the battery would run
// out, since the frame in which the airplane falls spawns its death effects and the level-complete
// panel, which is no steady frame.
void BM_GameFrameWithOnePhysicsStep(benchmark::State& state) {
  SetLogLevel(LogLevel::Error);
  Flight f;
  AllocationCounter counter;
  long long allocations = 0;
  long long restarts = 0;
  for (auto _ : state) {
    if (!f.plane || !f.plane->activeAndEnabled() || f.plane->CurrentBatteryCharge() < 1) {
      state.PauseTiming();
      f.Restart();
      ++restarts;
      state.ResumeTiming();
    }
    const long long before = counter.count();
    f.h.Step(1, 0.02f);
    allocations += counter.count() - before;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_GameFrameWithOnePhysicsStep);

// The same frame of an empty scene: the engine's own share of the figures above.
void BM_EmptySceneFrame(benchmark::State& state) {
  SetLogLevel(LogLevel::Error);
  Harness h(Flight::Options());
  h.LoadSceneText(R"({"objects": []})", "Empty", 1);
  h.Step(3, 0.02f);
  AllocationCounter counter;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = counter.count();
    h.Step(1, 0.02f);
    allocations += counter.count() - before;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmptySceneFrame);

}  // namespace

BENCHMARK_MAIN();
