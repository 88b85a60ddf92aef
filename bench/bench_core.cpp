// Costs of the object model: one frame of a headless scene of 1,000 objects with two ticking
// components each (the engine's per-component overhead is the figure to watch), the same scene
// with components that tick nothing, and copying a 20-object template.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/scene_graph.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/world.h"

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

}  // namespace
}  // namespace tinwing

BENCHMARK_MAIN();
