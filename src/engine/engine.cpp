// The frame loop and the engine's lifetime. The order of one frame is the one documented in
// platform/component.h; each step below is marked with its number.
#include "engine/engine.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/backends/headless/headless_application.h"
#include "engine/backends/sqlite/sqlite_store.h"
#include "engine/content/scene_service.h"
#include "engine/core/frame_clock.h"
#include "engine/core/world_impl.h"
#include "engine/services/desktop_application.h"
#include "engine/services/memory_store.h"
#include "platform/log.h"

namespace tinwing {

namespace fs = std::filesystem;

namespace {
// Physics never runs more than this much simulated time in one frame: after a long stall the
// game slows down instead of spending the next frames catching up.
constexpr double kMaxStepTimePerFrame = 0.333;

bool PrepareDataDir(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "no data directory given";
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error =
        "cannot create the data directory " + dir + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  // Creating a file is the only reliable test of writability (permissions, read-only mounts).
  fs::path probe = fs::path(dir) / ".tinwing-write-test";
  {
    std::ofstream f(probe);
    if (!f || !(f << "ok") || !f.flush()) {
      error = "the data directory " + dir + " is not writable";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}
}  // namespace

class EngineImpl {
 public:
  EngineImpl() : world(std::make_unique<WorldImpl>()) {
    store = std::make_unique<MemoryPreferenceStore>();
    app = std::make_unique<HeadlessApplication>();
    world->SetStore(store.get());
    world->SetApplication(app.get());
    world->SetTypes(&registry);
  }

  ~EngineImpl() {
    if (initialized) {
      // Components get their removal hooks while the subsystems they use still exist.
      UnloadScene();
    }
    scenes.reset();
    world.reset();
    while (!subsystems.empty()) subsystems.pop_back();  // last added goes first
    if (ownsLogFile) CloseLogFile();
  }

  void UnloadScene() {
    for (auto& s : subsystems) s->SceneUnloading();
    world->graph().ClearScene([this](SceneObject& o) { ObjectRemoved(o); });
  }
  void ObjectRemoved(SceneObject& o) {
    for (auto& s : subsystems) s->ObjectRemoved(o);
  }
  void SceneLoaded() {
    for (auto& s : subsystems) s->SceneLoaded();
    for (const auto& callback : registry.sceneLoadedCallbacks()) callback(*world);
  }
  bool EnsureScenes(std::string& error) {
    if (scenes) return true;
    error = "the engine is not initialised";
    return false;
  }

  void RunFrame(float dt);

  TypeRegistry registry;
  std::unique_ptr<WorldImpl> world;
  std::unique_ptr<SceneService> scenes;
  std::vector<std::unique_ptr<EngineSubsystem>> subsystems;
  std::unique_ptr<PreferenceStore> store;
  std::unique_ptr<Application> app;
  EngineConfig config;
  bool initialized = false;
  bool ownsLogFile = false;
  bool quitHooksRan = false;
  double accumulator = 0;  // scaled seconds not yet simulated by physics
  std::string loadError;
};

void EngineImpl::RunFrame(float dt) {
  WorldImpl& w = *world;
  SceneGraph& graph = w.graph();
  Time& time = w.time();

  // 1. Input.
  FrameClock::BeginFrame(time, dt);
  for (auto& s : subsystems) s->PollInput();
  w.input().UpdateAxes(time.unscaledDeltaTime());

  // 2. Starts.
  graph.RunStarts();

  // 3. Physics, in whole fixed steps of scaled time.
  const double fixed = time.fixedDeltaTime();
  if (time.timeScale() > 0) {
    accumulator += time.deltaTime();
    // A tiny allowance so that a frame of exactly one step is not left a rounding error short.
    auto steps = static_cast<long>(std::floor(accumulator / fixed + 1e-6));
    const auto maxSteps =
        std::max(1L, static_cast<long>(std::floor(kMaxStepTimePerFrame / fixed + 1e-6)));
    if (steps > maxSteps) {
      steps = maxSteps;
      accumulator = steps * fixed;
    }
    accumulator = std::max(0.0, accumulator - steps * fixed);
    for (long i = 0; i < steps; ++i) {
      FrameClock::SetInPhysicsStep(time, true);
      graph.RunPhysicsStepHooks();
      for (auto& s : subsystems) s->PhysicsStep(static_cast<float>(fixed));
      FrameClock::SetInPhysicsStep(time, false);
    }
  }

  // 4. UI pointer events.
  for (auto& s : subsystems) s->PointerEvents();

  // 5. Frame hooks.
  graph.RunFrameHooks();

  // 6. Routines, then per-frame bookkeeping of the subsystems.
  graph.RunRoutines(time.deltaTime());
  for (auto& s : subsystems) s->LateFrame();

  // 7. Immediate-mode GUI, then drawing.
  graph.RunGuiHooks();
  const float alpha = static_cast<float>(std::min(1.0, accumulator / fixed));
  for (auto& s : subsystems) s->Render(alpha);

  // 8. End of frame. Removal comes last so that every hook of this frame saw a consistent scene;
  // the scene switch after it starts from a scene with nothing half-removed.
  graph.TickDelayedDestroys(time.deltaTime());
  if (app->quitRequested() && !quitHooksRan) {
    quitHooksRan = true;
    graph.RunQuitHooks();
  }
  graph.FlushDestroyed([this](SceneObject& o) { ObjectRemoved(o); });
  if (scenes) {
    std::string error;
    if (scenes->ActivatePending([this] { UnloadScene(); }, error)) SceneLoaded();
    if (!error.empty()) loadError = error;
  }
}

// --- Engine ---

Engine::Engine() : impl_(std::make_unique<EngineImpl>()) {}

Engine::~Engine() = default;

TypeRegistry& Engine::registry() { return impl_->registry; }

bool Engine::Init(const EngineConfig& config, std::string& error) {
  EngineImpl& m = *impl_;
  if (m.initialized) {
    error = "the engine is already initialised";
    return false;
  }
  m.config = config;
  m.world->SetLaunchOptions({.autopilot = config.autopilot, .headless = config.headless});
  // A name registered twice would make content ambiguous: refuse to start, naming every clash.
  if (!m.registry.errors().empty()) {
    error = m.registry.ErrorMessage();
    return false;
  }
  if (!PrepareDataDir(config.dataDir, error)) return false;
  // The app opens the log before anything starts, so that the file holds every line of the run;
  // an engine started without it (tests, benchmarks) opens its own.
  const std::string logPath = (fs::path(config.dataDir) / "tinwing.log").string();
  if (LogFilePath() != logPath) m.ownsLogFile = OpenLogFile(logPath);
  m.world->random().Seed(config.seed);

  // Content is checked before the store is opened, so bad content leaves no store behind.
  std::error_code ec;
  if (config.contentDir.empty() || !fs::is_directory(config.contentDir, ec)) {
    error = "content directory not found: " +
            (config.contentDir.empty() ? std::string("(none given)") : config.contentDir);
    return false;
  }
  m.scenes = std::make_unique<SceneService>(m.registry, m.world->graph(), config.contentDir,
                                            config.generatedDir);
  if (!m.scenes->ReadBuildList(error)) {
    m.scenes.reset();
    return false;
  }
  m.world->SetScenes(m.scenes.get());
  m.world->SetResources(m.scenes.get());

  if (config.useStore) {
    std::string storeError;
    std::unique_ptr<PreferenceStore> store =
        SqlitePreferenceStore::Open(config.dataDir, storeError);
    if (!store) {
      error = "cannot open the preference store in " + config.dataDir + ": " + storeError;
      return false;
    }
    SetStore(std::move(store));
  }
  if (!config.headless) {
    m.app = std::make_unique<DesktopApplication>();
    m.world->SetApplication(m.app.get());
  }
  m.registry.MarkStarted();
  m.initialized = true;
  return true;
}

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<EngineSubsystem> s) {
  void* asType = s.get();
  AddSubsystem(type, std::move(s), asType);
}

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<EngineSubsystem> s, void* asType) {
  impl_->world->AddSubsystem(type, asType);
  impl_->subsystems.push_back(std::move(s));
}

void* Engine::FindSubsystem(std::type_index type) { return impl_->world->FindSubsystemOf(type); }

Engine::SceneCheck Engine::CheckScene(const EngineConfig& config, const std::string& nameOrIndex,
                                      std::string& error) {
  EngineImpl& m = *impl_;
  SceneService probe(m.registry, m.world->graph(), config.contentDir, config.generatedDir);
  if (!probe.ReadBuildList(error)) return SceneCheck::BadContent;
  return probe.CheckInBuild(nameOrIndex, error) ? SceneCheck::Found : SceneCheck::NotInBuild;
}

bool Engine::LoadScene(const std::string& nameOrIndex, std::string& error) {
  EngineImpl& m = *impl_;
  if (!m.EnsureScenes(error)) return false;
  bool ok = m.scenes->LoadNow(
      nameOrIndex, [&m] { m.UnloadScene(); }, error);
  // A build that failed half-way leaves its objects marked for removal: take them out now.
  m.world->graph().FlushDestroyed([&m](SceneObject& o) { m.ObjectRemoved(o); });
  if (ok) m.SceneLoaded();
  return ok;
}

bool Engine::LoadSceneFromText(const std::string& json, const std::string& name, int buildIndex,
                               std::string& error) {
  EngineImpl& m = *impl_;
  if (!m.EnsureScenes(error)) return false;
  bool ok = m.scenes->LoadFromText(
      json, name, buildIndex, [&m] { m.UnloadScene(); }, error);
  m.world->graph().FlushDestroyed([&m](SceneObject& o) { m.ObjectRemoved(o); });
  if (ok) m.SceneLoaded();
  return ok;
}

void Engine::RunFrame(float dt) { impl_->RunFrame(dt); }

bool Engine::quitRequested() const { return impl_->app->quitRequested() && impl_->quitHooksRan; }

void Engine::Shutdown() {
  if (impl_->quitHooksRan) return;
  impl_->quitHooksRan = true;
  impl_->world->graph().RunQuitHooks();
}

World& Engine::world() { return *impl_->world; }

SceneGraph& Engine::sceneGraph() { return impl_->world->graph(); }

std::string Engine::TakeLoadError() { return std::exchange(impl_->loadError, {}); }

void Engine::SetStore(std::unique_ptr<PreferenceStore> store) {
  if (!store) return;
  impl_->store = std::move(store);
  impl_->world->SetStore(impl_->store.get());
}

std::string Engine::ListTypes() {
  EngineImpl& m = *impl_;
  if (m.scenes) return m.scenes->ListTypes();
  SceneService lister(m.registry, m.world->graph(), m.config.contentDir, m.config.generatedDir);
  return lister.ListTypes();
}

const EngineConfig& Engine::config() const { return impl_->config; }

}  // namespace tinwing
