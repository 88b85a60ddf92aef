// Costs of the object model: one frame of a headless scene of 1,000 objects with two ticking
// components each (the engine's per-component overhead is the figure to watch), the same scene
// with components that tick nothing, copying a 20-object template, and copying the game's own
// templates (a silver coin, a car) as the spawners do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backends/bullet/simulation_access.h"
#include "engine/core/scene_graph.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "game/world/vehicle_spawner.h"
#include "harness/harness.h"
#include "platform/world.h"
#include "support/allocation_counter.h"

namespace tinwing {
namespace {

struct Ticker : Component {
  static constexpr const char* kTypeName = "BenchTicker";
  int frames = 0;
  void OnFrame() override { ++frames; }
};

struct Idle : Component {
  static constexpr const char* kTypeName = "BenchIdle";
  int value = 0;
};

struct Part : Component {
  static constexpr const char* kTypeName = "BenchPart";
  float speed = 1;
  int count = 3;
  std::string label = "part";
  Ref<SceneObject> sibling;
  Ref<Transform> root;
  static void Describe(TypeBuilder<Part>& b) {
    b.Field<&Part::speed>("speed").Field<&Part::count>("count").Field<&Part::label>("label");
    b.Field<&Part::sibling>("sibling").Field<&Part::root>("root");
  }
};

// An initialised headless engine with core types and a memory store.
struct BenchEngine {
  BenchEngine() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tinwing-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? pattern : "/tmp";
    InstallCoreTypes(engine);
    EngineConfig config;
    config.contentDir = TINWING_CONTENT_DIR;
    config.dataDir = dir;
    config.useStore = false;
    std::string error;
    if (!engine.Init(config, error)) std::abort();
  }
  ~BenchEngine() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Engine engine;
  std::string dir;
};

template <class C>
void FrameOfThousandObjects(benchmark::State& state) {
  BenchEngine b;
  SceneGraph& graph = b.engine.sceneGraph();
  constexpr int kObjects = 1000;
  for (int i = 0; i < kObjects; ++i) {
    SceneObject& o = graph.NewObject("Object");
    o.Add<C>();
    o.Add<C>();
  }
  for (int i = 0; i < 5; ++i) b.engine.RunFrame(1.0f / 60);
  for (auto _ : state) b.engine.RunFrame(1.0f / 60);
  // Frame time divided by the number of components, in nanoseconds.
  state.counters["ns_per_component"] =
      benchmark::Counter(2.0 * kObjects * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(FrameOfThousandObjects<Ticker>)->Name("Frame/1000_objects_x2_ticking");
BENCHMARK(FrameOfThousandObjects<Idle>)->Name("Frame/1000_objects_x2_idle");

void CopyTemplateOfTwenty(benchmark::State& state) {
  BenchEngine b;
  SceneGraph& graph = b.engine.sceneGraph();
  World& world = b.engine.world();
  SceneObject& root = graph.NewObject("Template", nullptr, /*asTemplate=*/true);
  SceneObject* previous = &root;
  // Nineteen parts: most under the root, every fourth under the part before it.
  for (int i = 1; i < 20; ++i) {
    Transform* parent = i % 4 == 0 ? &previous->transform() : &root.transform();
    SceneObject& o = graph.NewObject("Part" + std::to_string(i), parent);
    Part* p = o.Add<Part>();
    p->sibling = *previous;
    p->root = root.transform();
    previous = &o;
  }
  int made = 0;
  for (auto _ : state) {
    SceneObject& copy = world.Copy(root, Vec3{0, 0, static_cast<float>(made)}, Quat::Identity());
    world.Destroy(copy);
    if (++made % 64 == 0) b.engine.RunFrame(0);  // removes the copies
  }
  state.counters["objects_per_copy"] = 20;
}
BENCHMARK(CopyTemplateOfTwenty)->Name("Copy/template_of_20_objects");

// Creating and destroying 1,000 copies of a content template in the running game (hooks, physics
// and rendering components included): milliseconds per 1,000 copies and heap allocations per copy,
// the end-of-frame removal counted too. The template is reached through a spawner's field (the
// spawner itself switched off).
// Copies come as the game spawns them: a row of a few per frame (the pickup rows are 3 to 7 coins
// long), each frame with its physics step. Without steps Bullet never sorts the colliders added
// since the last one, so a thousand copies in a handful of frames would pay for walking a chain
// of them that the game never builds. The frames' own cost (an empty scene) is counted in the
// time; `net_ms` takes it out: the same frames run without copies between the timed rounds,
// and their time is subtracted, so that what remains is what the copies cost.
// Bullet allocates with malloc unless told otherwise: sent through operator new, its allocations
// are counted with the rest. (The counting operator new takes its memory from malloc and its
// delete gives it back to free, so blocks Bullet took before this still go back the right way.)
void CountBulletAllocations() {
  physics_detail::SetBulletMemory([](std::size_t n) { return ::operator new(n); },
                                  [](void* p) { ::operator delete(p); });
}

void CopyContentTemplate(benchmark::State& state, const char* templateName) {
  CountBulletAllocations();
  HarnessOptions options;
  options.seed = 7;
  Harness h(options);
  const std::string scene = std::string(R"({"objects": [{"name": "Spawner", "components": [
    {"type": "VehicleSpawner", "fields": {"VehiclesToSpawn": [{"template": ")") +
                            templateName + R"("}], "HolderName": "Holder"}}]}]})";
  if (!h.LoadSceneText(scene, "CopyBench")) {
    state.SkipWithError(h.lastError().c_str());
    return;
  }
  SceneObject* holder = h.Find("Spawner");
  auto* spawner = holder ? holder->Get<game::VehicleSpawner>() : nullptr;
  if (spawner) spawner->SetEnabled(false);
  if (spawner == nullptr || spawner->VehiclesToSpawn.empty() || !spawner->VehiclesToSpawn[0]) {
    state.SkipWithError("no template");
    return;
  }
  const SceneObject& original = *spawner->VehiclesToSpawn[0];
  World& world = h.world();
  constexpr int kCopies = 1000;
  constexpr int kCopiesPerFrame = 5;
  const float step = world.time().fixedDeltaTime();
  // Both kept out of line, so that a profiler can count a round and the frames alone apart.
  const auto round = [&]() __attribute__((noinline)) {
    for (int i = 0; i < kCopies; ++i) {
      SceneObject& copy =
          world.Copy(original, Vec3{0, -500, static_cast<float>(i) * 3}, Quat::Identity());
      world.Destroy(copy);
      // One physics step, then the copies are removed at the end of the frame.
      if (i % kCopiesPerFrame == kCopiesPerFrame - 1) h.engine().RunFrame(step);
    }
  };
  const auto framesAlone = [&]() __attribute__((noinline)) {
    for (int i = 0; i < kCopies / kCopiesPerFrame; ++i) h.engine().RunFrame(step);
  };
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  round();  // lists and pools reach their working size
  framesAlone();
  long long allocations = 0, rounds = 0;
  double roundsMs = 0, framesMs = 0;
  for (auto _ : state) {
    AllocationCounter counter;
    const auto start = Clock::now();
    round();
    roundsMs += ms(Clock::now() - start);
    allocations += counter.count();
    ++rounds;
    state.PauseTiming();
    const auto framesStart = Clock::now();
    framesAlone();
    framesMs += ms(Clock::now() - framesStart);
    state.ResumeTiming();
  }
  state.counters["allocations_per_copy"] =
      rounds > 0 ? static_cast<double>(allocations) / static_cast<double>(rounds * kCopies) : 0;
  state.counters["net_ms"] = rounds > 0 ? (roundsMs - framesMs) / static_cast<double>(rounds) : 0;
  state.counters["frames_ms"] = rounds > 0 ? framesMs / static_cast<double>(rounds) : 0;
}
BENCHMARK_CAPTURE(CopyContentTemplate, coin_silver, "coin_silver")
    ->Name("Copy/1000_coin_silver")
    ->Unit(benchmark::kMillisecond);
// The pickups with the most parts: their colour-blind marks are copied (inactive) in either look.
BENCHMARK_CAPTURE(CopyContentTemplate, coin_gold, "coin_gold")
    ->Name("Copy/1000_coin_gold")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CopyContentTemplate, power_nitro, "power_nitro")
    ->Name("Copy/1000_power_nitro")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CopyContentTemplate, car_red, "car_red")
    ->Name("Copy/1000_car_red")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tinwing

BENCHMARK_MAIN();
