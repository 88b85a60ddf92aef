// One fixed physics step with 300 dynamic boxes on a static ground: through the engine's physics
// wrapper (placement sync, drag, contact and trigger bookkeeping, events) and through a bare
// Bullet loop with the same bodies, in the same binary. Two situations: boxes at rest (asleep, as
// a settled scene is most of the time) and boxes kept awake.
//
// Counters: `ratio_vs_bare` (wrapper time / bare time of the same situation, measured just
// before) and `allocs_per_step` (heap allocations inside the step, counted by a replaced global
// operator new; 0 expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/backends/bullet/reference_scene.h"
#include "engine/backends/bullet/simulation_access.h"
#include "harness/harness.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace tinwing;
using Clock = std::chrono::steady_clock;

constexpr int kBoxes = 300;
constexpr float kDt = 0.02f;
constexpr int kSettleSteps = 400;

double gBareNsPerStep[2] = {0, 0};  // [awake]

struct WrapperScene {
  Harness h{[] {
    HarnessOptions o;
    o.installGame = false;
    o.installAudio = false;
    return o;
  }()};
  std::vector<RigidBody*> bodies;

  WrapperScene() {
    SceneObject& ground = h.world().CreateObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    BoxCollider* g = ground.Add<BoxCollider>();
    g->size = {200, 1, 200};
    g->SetEnabled(false);  // re-join with its size
    g->SetEnabled(true);
    for (int i = 0; i < kBoxes; ++i) {
      SceneObject& o = h.world().CreateObject("box");
      o.transform().SetPosition({(i % 20) * 1.5f - 15, 0.5f, (i / 20) * 1.5f - 10});
      o.Add<BoxCollider>();
      RigidBody* rb = o.Add<RigidBody>();
      rb->angularDrag = 0;  // the bare loop has no damping either
      bodies.push_back(rb);
    }
  }
  void Step() { physics_detail::StepOnce(h.world(), kDt); }
};

void Report(benchmark::State& state, double nsTotal, long steps, long allocs, int awake) {
  const double ns = steps ? nsTotal / steps : 0;
  state.counters["ns_per_step"] = ns;
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocs) / steps : 0;
  if (awake >= 0 && gBareNsPerStep[awake] > 0) state.counters["ratio_vs_bare"] = ns / gBareNsPerStep[awake];
}

void BareStep(benchmark::State& state) {
  const bool awake = state.range(0) != 0;
  physics_detail::ReferenceScene scene(kBoxes);
  for (int i = 0; i < kSettleSteps; ++i) scene.Step(kDt);
  double ns = 0;
  long steps = 0;
  gAllocations = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (awake) scene.WakeAll();
    gCounting = true;
    scene.Step(kDt);
    gCounting = false;
    ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    ++steps;
  }
  gBareNsPerStep[awake] = ns / static_cast<double>(steps);
  Report(state, ns, steps, gAllocations, -1);
  state.counters["sleeping"] = scene.sleepingCount();
}

void WrapperStep(benchmark::State& state) {
  const bool awake = state.range(0) != 0;
  WrapperScene scene;
  for (int i = 0; i < kSettleSteps; ++i) scene.Step();
  double ns = 0;
  long steps = 0;
  gAllocations = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (awake)
      for (RigidBody* rb : scene.bodies) rb->WakeUp();
    gCounting = true;
    scene.Step();
    gCounting = false;
    ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    ++steps;
  }
  Report(state, ns, steps, gAllocations, awake ? 1 : 0);
  int sleeping = 0;
  for (RigidBody* rb : scene.bodies) sleeping += rb->IsSleeping() ? 1 : 0;
  state.counters["sleeping"] = sleeping;
}

// Bare before wrapper, so each wrapper run compares with the bare run just before it.
BENCHMARK(BareStep)->Arg(0)->ArgName("awake")->Unit(benchmark::kMicrosecond);
BENCHMARK(WrapperStep)->Arg(0)->ArgName("awake")->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStep)->Arg(1)->ArgName("awake")->Unit(benchmark::kMicrosecond);
BENCHMARK(WrapperStep)->Arg(1)->ArgName("awake")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
