// The engine: owns the world, the subsystems and the frame loop. The app (src/app), the test
// harness (tests/harness) and the benchmarks build one, start it with StartEngine
// (engine/install.h: registers the types, adds the subsystems, Init) and run frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/subsystem.h"
#include "engine/type_registry.h"
#include "platform/calendar_date.h"
#include "platform/world.h"

namespace tinwing {

struct EngineConfig {
  std::string contentDir;  // root of content/ (build.json, scenes/, templates/, ...)
  // Second root searched for asset files missing from contentDir: what the build generates
  // (sounds, the splash clip). Empty: none.
  std::string generatedDir;
  std::string dataDir;   // preference store and log; created if missing
  uint64_t seed = 0;     // random generator seed
  bool headless = true;  // no window, audio device or GPU
  bool useStore = true;  // open the SQLite store in dataDir (tests may use a memory store)
  // --autopilot: a built-in pilot flies in every gameplay scene. The engine hands this and
  // `headless` to the game through World::launchOptions().
  bool autopilot = false;
  // The day the game takes as today (World::launchOptions()).
  CalendarDate today;
  // An asynchronous load allowed to activate switches at the end of the frame it is allowed in,
  // waiting for its files if need be. For runs whose frame time is not real time (headless,
  // tests), where frames would otherwise outrun the reader and each run switch at another frame.
  bool waitForSceneReads = false;
};

class EngineImpl;
class SceneGraph;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Types and asset loaders are registered before Init; Init refuses to start when a name was
  // taken twice (see TypeRegistry::errors).
  TypeRegistry& registry();

  // Opens the data directory and the store, reads build.json. On failure returns false with a
  // message that names the file or directory.
  bool Init(const EngineConfig& config, std::string& error);
  // Starts opening the store of `config` (lock, journal check, SQLite open and check) on a
  // thread, so that it overlaps the window's opening; Init takes the result and reports its
  // failures as it would its own. Call it only once the content is known to be good (build.json
  // read), so that bad content still leaves no store behind. Does nothing without a store.
  void BeginStoreOpen(const EngineConfig& config);

  // Adds a subsystem; the engine owns it. Subsystems run in the order added.
  template <class S>
  S& AddSubsystem(std::unique_ptr<S> s) {
    S& ref = *s;
    AddSubsystem(std::type_index(typeid(S)), std::move(s), static_cast<void*>(&ref));
    return ref;
  }
  void AddSubsystem(std::type_index type, std::unique_ptr<EngineSubsystem> s);
  // Same, with the subsystem as a pointer to the type it is looked up by (World::Subsystem).
  void AddSubsystem(std::type_index type, std::unique_ptr<EngineSubsystem> s, void* asType);
  // The subsystem added under type S, or nullptr.
  template <class S>
  S* FindSubsystem() {
    return static_cast<S*>(FindSubsystem(std::type_index(typeid(S))));
  }
  void* FindSubsystem(std::type_index type);

  // Reads the build list of `config`'s content and looks for a scene (name or build index as
  // text), without starting anything, so that a wrong name fails before a window opens.
  // Found; NotInBuild with a message listing the scenes; BadContent with the loader's message.
  enum class SceneCheck { Found, NotInBuild, BadContent };
  SceneCheck CheckScene(const EngineConfig& config, const std::string& nameOrIndex,
                        std::string& error);
  // Loads a scene at once (by name or build index as text), replacing the current one.
  // On a content error returns false with the loader's message; the old scene is kept.
  bool LoadScene(const std::string& nameOrIndex, std::string& error);
  // Loads a scene from a JSON text (tests). `name` becomes the active scene's name; `buildIndex`
  // its index.
  bool LoadSceneFromText(const std::string& json, const std::string& name, int buildIndex,
                         std::string& error);

  // Runs one frame of `dt` unscaled seconds (see the frame order in platform/component.h).
  void RunFrame(float dt);
  // True once the application asked to quit (OnQuit has run).
  bool quitRequested() const;
  // Runs OnQuit on every component (the app calls it once before exit).
  void Shutdown();

  World& world();
  // The scene graph behind world() (engine side: tests and tools that walk every object).
  SceneGraph& sceneGraph();
  // Content error found during RunFrame, if any (cleared on read): an asynchronous scene load that
  // failed (the scene before it stays), or a resource the active scene loaded on first use. One
  // message: file, JSON pointer, what was expected.
  std::string TakeLoadError();
  // After such an error, brings back a scene whose content loaded: the scene still shown after a
  // failed load, or else the build scene shown before the active one (loaded at once). False
  // when there is none to go back to.
  bool RecoverFromContentError();

  // Replaces the preference store (tests).
  void SetStore(std::unique_ptr<PreferenceStore> store);

  // Every registered component, resource and asset type with its fields (--list-types). Works
  // before Init.
  std::string ListTypes();
  // The configuration given to Init.
  const EngineConfig& config() const;
  // True when Init failed because another game process is using the data directory's store.
  bool dataDirInUse() const;

 private:
  std::unique_ptr<EngineImpl> impl_;
};

}  // namespace tinwing
