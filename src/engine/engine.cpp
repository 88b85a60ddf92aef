// The frame loop and the engine's lifetime. The order of one frame is the one documented in
// platform/component.h; each step below is marked with its number.
#include "engine/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/backends/headless/headless_application.h"
#include "engine/backends/headless/memory_store.h"
#include "engine/backends/sqlite/sqlite_store.h"
#include "engine/content/scene_service.h"
#include "engine/core/frame_clock.h"
#include "engine/core/world_impl.h"
#include "engine/services/data_files.h"
#include "engine/services/desktop_application.h"
#include "engine/start/start_trace.h"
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
  // A full disk is no reason to refuse: the store keeps the session's values until it has room.
  const std::string probe = (fs::path(dir) / ".tinwing-write-test").string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 && errno != ENOSPC && errno != EDQUOT) {
    error = "the data directory " + dir + " is not writable: " + std::strerror(errno);
    return false;
  }
  if (fd >= 0) ::close(fd);
  fs::remove(probe, ec);
  return true;
}

// The SQLite store of a data directory, or why it could not be opened.
struct StoreOpening {
  std::unique_ptr<PreferenceStore> store;
  std::string error;
  bool inUse = false;  // another game process holds the directory
};

StoreOpening OpenStore(const std::string& dataDir) {
  StoreOpening opened;
  opened.store = SqlitePreferenceStore::Open(dataDir, opened.error, &opened.inUse);
  return opened;
}
}  // namespace

class EngineImpl {
 public:
  EngineImpl() : world(std::make_unique<WorldImpl>()) {
    store = std::make_unique<MemoryPreferenceStore>();
    dataFiles = std::make_unique<MemoryDataFiles>();
    app = std::make_unique<HeadlessApplication>();
    world->SetStore(store.get());
    world->SetDataFiles(dataFiles.get());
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
    dataFiles.reset();                                  // finishes the file writes asked for
    while (!subsystems.empty()) subsystems.pop_back();  // last added goes first
    if (ownsLogFile) CloseLogFile();
  }

  void UnloadScene() {
    for (auto& s : subsystems) s->SceneUnloading();
    world->graph().ClearScene(
        [this](std::span<SceneObject* const> objects) { ObjectsRemoved(objects); });
  }
  void ObjectsRemoved(std::span<SceneObject* const> objects) {
    for (auto& s : subsystems) s->ObjectsRemoved(objects);
  }
  void SceneLoaded() {
    for (auto& s : subsystems) s->SceneLoaded();
    for (const auto& callback : registry.sceneLoadedCallbacks()) callback(*world);
    // A scene start is a safe point: the store checkpoints its journal and takes its backup (a
    // synced file copy). Before the window has shown its first frame, that waits for the next
    // frame's start, so that the player sees the game sooner; values written meanwhile are
    // committed by the store's writer as always, and the checkpoint and backup include them.
    if (!config.headless && framesRun == 0)
      sceneStartPending = true;
    else
      RunSceneStartSafePoint();
  }
  void RunSceneStartSafePoint() {
    sceneStartPending = false;
    store->AtSafePoint(SafePoint::SceneStart);
  }
  void RunQuitHooks() {
    quitHooksRan = true;
    if (sceneStartPending) RunSceneStartSafePoint();
    world->graph().RunQuitHooks();
    store->AtSafePoint(SafePoint::Quit);
    dataFiles->WaitForWrites();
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
  std::unique_ptr<DataFiles> dataFiles;
  std::unique_ptr<Application> app;
  EngineConfig config;
  // The store opened on a thread while the window opens (BeginStoreOpen); Init takes it.
  std::future<StoreOpening> storeOpening;
  std::string storeOpeningDir;
  bool initialized = false;
  long framesRun = 0;
  bool sceneStartPending = false;  // the first scene's safe point waits for the second frame
  bool ownsLogFile = false;
  bool quitHooksRan = false;
  bool dataDirInUse = false;  // Init failed because another process holds the store
  double accumulator = 0;     // scaled seconds not yet simulated by physics
  std::string loadError;
  // The failure in loadError is in the active scene's own content (a resource loaded on first
  // use), not in a load that left the scene before it in place.
  bool loadErrorInActiveScene = false;
};

void EngineImpl::RunFrame(float dt) {
  WorldImpl& w = *world;
  SceneGraph& graph = w.graph();
  Time& time = w.time();

  if (sceneStartPending && framesRun > 0) RunSceneStartSafePoint();
  if (framesRun == 1)
    for (auto& s : subsystems) s->FirstFrameShown();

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
  if (app->quitRequested() && !quitHooksRan) RunQuitHooks();
  graph.FlushDestroyed([this](std::span<SceneObject* const> objects) { ObjectsRemoved(objects); });
  ++framesRun;
  if (scenes) {
    std::string error;
    const bool changed = scenes->ActivatePending([this] { UnloadScene(); }, error);
    if (changed) SceneLoaded();
    std::string firstUse = scenes->TakeFirstUseError();
    if (!error.empty()) {
      loadError = error;
      loadErrorInActiveScene = false;
    } else if (!firstUse.empty() && loadError.empty()) {
      loadError = firstUse;
      // A scene that has just replaced the one that failed is not the one to leave.
      loadErrorInActiveScene = !changed;
    }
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
  m.world->SetLaunchOptions(
      {.autopilot = config.autopilot, .headless = config.headless, .today = config.today});
  // A name registered twice would make content ambiguous: refuse to start, naming every clash.
  if (!m.registry.errors().empty()) {
    error = m.registry.ErrorMessage();
    return false;
  }
  if (!PrepareDataDir(config.dataDir, error)) return false;
  StartTraceMark("data directory checked");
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
  m.scenes->SetWaitForReads(config.waitForSceneReads);
  if (!m.scenes->ReadBuildList(error)) {
    m.scenes.reset();
    return false;
  }
  m.world->SetScenes(m.scenes.get());
  m.world->SetResources(m.scenes.get());
  StartTraceMark("build.json read");

  if (config.useStore) {
    // An early opening of another directory is closed, not kept: it would hold that lock.
    if (m.storeOpening.valid() && m.storeOpeningDir != config.dataDir) m.storeOpening.get();
    StoreOpening opened = m.storeOpening.valid() ? m.storeOpening.get() : OpenStore(config.dataDir);
    m.dataDirInUse = opened.inUse;
    if (!opened.store) {
      error = "cannot open the preference store in " + config.dataDir + ": " + opened.error;
      return false;
    }
    SetStore(std::move(opened.store));
    StartTraceMark("store open");
    // The data files go where the store goes: a run with a memory store writes nothing to disk.
    m.dataFiles = std::make_unique<DiskDataFiles>(config.dataDir);
    m.world->SetDataFiles(m.dataFiles.get());
  }
  if (!config.headless) {
    m.app = std::make_unique<DesktopApplication>();
    m.world->SetApplication(m.app.get());
  }
  m.registry.MarkStarted();
  m.initialized = true;
  return true;
}

void Engine::BeginStoreOpen(const EngineConfig& config) {
  EngineImpl& m = *impl_;
  if (!config.useStore || m.initialized || m.storeOpening.valid() || config.dataDir.empty()) return;
  m.storeOpeningDir = config.dataDir;
  m.storeOpening = std::async(std::launch::async, OpenStore, config.dataDir);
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
  m.world->graph().FlushDestroyed(
      [&m](std::span<SceneObject* const> objects) { m.ObjectsRemoved(objects); });
  if (ok) m.SceneLoaded();
  return ok;
}

bool Engine::LoadSceneFromText(const std::string& json, const std::string& name, int buildIndex,
                               std::string& error) {
  EngineImpl& m = *impl_;
  if (!m.EnsureScenes(error)) return false;
  bool ok = m.scenes->LoadFromText(
      json, name, buildIndex, [&m] { m.UnloadScene(); }, error);
  m.world->graph().FlushDestroyed(
      [&m](std::span<SceneObject* const> objects) { m.ObjectsRemoved(objects); });
  if (ok) m.SceneLoaded();
  return ok;
}

void Engine::RunFrame(float dt) { impl_->RunFrame(dt); }

bool Engine::quitRequested() const { return impl_->app->quitRequested() && impl_->quitHooksRan; }

void Engine::Shutdown() {
  if (impl_->quitHooksRan) return;
  impl_->RunQuitHooks();
}

World& Engine::world() { return *impl_->world; }

SceneGraph& Engine::sceneGraph() { return impl_->world->graph(); }

std::string Engine::TakeLoadError() { return std::exchange(impl_->loadError, {}); }

bool Engine::RecoverFromContentError() {
  EngineImpl& m = *impl_;
  if (!m.scenes) return false;
  if (!m.loadErrorInActiveScene) return m.scenes->activeBuildIndex() >= 0;
  m.loadErrorInActiveScene = false;
  const int previous = m.scenes->previousBuildIndex();
  if (previous < 0) return false;
  std::string error;
  if (LoadScene(std::to_string(previous), error)) {
    // The scene left behind is bad: a failure in the one restored must not bounce back to it.
    m.scenes->ForgetPreviousScene();
    return true;
  }
  LogError("going back to scene " + std::to_string(previous) + " failed: " + error);
  return false;
}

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

bool Engine::dataDirInUse() const { return impl_->dataDirInUse; }

}  // namespace tinwing
