// One fixed physics step with 300 dynamic boxes on a static ground: through the engine's physics
// wrapper (placement sync, drag, contact and trigger bookkeeping, events) and through a bare
// Bullet loop with the same bodies, in the same binary. Two situations: boxes at rest (asleep, as
// a settled scene is most of the time) and boxes kept awake.
//
// Counters: `bare_us` and `wrapper_us` (one step each), `ratio_vs_bare` (wrapper / bare) and
// `allocs_per_step` (heap allocations inside the wrapper's step, counted by a replaced global
// operator new; 0 expected). Also: switching a body's collider off and on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/backends/bullet/reference_scene.h"
#include "engine/backends/bullet/simulation_access.h"
#include "harness/harness.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "support/allocation_counter.h"

namespace {

using namespace tinwing;
using Clock = std::chrono::steady_clock;

constexpr int kBoxes = 300;
constexpr float kDt = 0.02f;
constexpr int kSettleSteps = 400;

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

// Steps both worlds in turn within one loop, so that whatever else the machine is doing weighs on
// both alike; the benchmark's own time is the sum of the two.
void WrapperAgainstBare(benchmark::State& state) {
  const bool awake = state.range(0) != 0;
  physics_detail::ReferenceScene bare(kBoxes);
  WrapperScene wrapped;
  for (int i = 0; i < kSettleSteps; ++i) {
    bare.Step(kDt);
    wrapped.Step();
  }
  double bareNs = 0, wrappedNs = 0;
  long steps = 0;
  AllocationCounter counter;
  long long bareAllocations = 0, wrapperAllocations = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (awake) bare.WakeAll();
    long long before = counter.count();
    bare.Step(kDt);
    bareAllocations += counter.count() - before;
    auto t1 = Clock::now();
    bareNs += std::chrono::duration<double, std::nano>(t1 - t0).count();

    t0 = Clock::now();
    if (awake)
      for (RigidBody* rb : wrapped.bodies) rb->WakeUp();
    before = counter.count();
    wrapped.Step();
    wrapperAllocations += counter.count() - before;
    t1 = Clock::now();
    wrappedNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    ++steps;
  }
  const double n = static_cast<double>(steps);
  state.counters["bare_us"] = bareNs / n / 1000;
  state.counters["wrapper_us"] = wrappedNs / n / 1000;
  state.counters["ratio_vs_bare"] = wrappedNs / bareNs;
  state.counters["allocs_per_step"] = static_cast<double>(wrapperAllocations) / n;
  state.counters["bare_allocs_per_step"] = static_cast<double>(bareAllocations) / n;
  int sleeping = 0;
  for (RigidBody* rb : wrapped.bodies) sleeping += rb->sleeping() ? 1 : 0;
  state.counters["sleeping"] = sleeping;
}

BENCHMARK(WrapperAgainstBare)->Arg(0)->ArgName("awake")->Unit(benchmark::kMicrosecond);
BENCHMARK(WrapperAgainstBare)->Arg(1)->ArgName("awake")->Unit(benchmark::kMicrosecond);

// A body's only collider switched off and on again, as the airplane's is when a power-up starts
// and ends, in the 300-box scene: the time of one switch (the body rebuilt for its next use, read
// through its position) and heap allocations per switch.
void ColliderOffAndOn(benchmark::State& state) {
  WrapperScene scene;
  SceneObject& plane = scene.h.world().CreateObject("plane");
  plane.transform().SetPosition({0, 5, 40});
  BoxCollider* shell = plane.Add<BoxCollider>();
  RigidBody* rb = plane.Add<RigidBody>();
  rb->SetUseGravity(false);
  for (int i = 0; i < kSettleSteps; ++i) scene.Step();
  AllocationCounter counter;
  float sink = 0;
  for (auto _ : state) {
    shell->SetEnabled(!shell->enabled());
    sink += rb->position().y;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["allocs_per_switch"] =
      static_cast<double>(counter.count()) / static_cast<double>(state.iterations());
}
BENCHMARK(ColliderOffAndOn)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
