// A bare engine for object-model tests: core types only, a temporary data directory, a memory
// store, and a recording component whose hooks append "<object>.<hook>" to a shared log.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_graph.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/world.h"

namespace tinwing::test {

inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

// Records every hook; each hook can also run an action given by the test.
struct Recorder : Component {
  static constexpr const char* kTypeName = "TestRecorder";
  std::function<void(Recorder&)> onCreate, onEnable, onStart, onFrame, onPhysicsStep, onGui,
      onDestroy;

  void Note(const char* hook) { HookLog().push_back(object().name() + "." + hook); }
  void OnCreate() override {
    Note("create");
    if (onCreate) onCreate(*this);
  }
  void OnEnable() override {
    Note("enable");
    if (onEnable) onEnable(*this);
  }
  void OnDisable() override { Note("disable"); }
  void OnStart() override {
    Note("start");
    if (onStart) onStart(*this);
  }
  void OnFrame() override {
    Note("frame");
    if (onFrame) onFrame(*this);
  }
  void OnPhysicsStep() override {
    Note("step");
    if (onPhysicsStep) onPhysicsStep(*this);
  }
  void OnGui() override {
    Note("gui");
    if (onGui) onGui(*this);
  }
  void OnQuit() override { Note("quit"); }
  void OnDestroy() override {
    Note("destroy");
    if (onDestroy) onDestroy(*this);
  }
};

// A component with nothing but a field, so hooks lists stay out of the way.
struct Plain : Component {
  static constexpr const char* kTypeName = "TestPlain";
  int value = 0;
  static void Describe(TypeBuilder<Plain>& b) { b.Field<&Plain::value>("value"); }
};

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tinwing-core-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    InstallCoreTypes(engine_);
    engine_.registry().RegisterComponent<Recorder>();
    engine_.registry().RegisterComponent<Plain>();
    EngineConfig config;
    config.contentDir = TINWING_CONTENT_DIR;
    config.dataDir = dir_;
    config.useStore = false;
    std::string error;
    EXPECT_TRUE(engine_.Init(config, error)) << error;
    // No physics steps unless a test asks for them, so hook logs show only what a test is about.
    world().time().SetFixedDeltaTime(1000);
    HookLog().clear();
  }
  ~CoreTest() override {
    HookLog().clear();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  World& world() { return engine_.world(); }
  SceneGraph& graph() { return engine_.sceneGraph(); }
  void Frame(float dt = 1.0f / 60.0f) { engine_.RunFrame(dt); }
  // An active object carrying a Recorder.
  Recorder& Recorded(const std::string& name, Transform* parent = nullptr) {
    SceneObject& o = graph().NewObject(name, parent);
    return *o.Add<Recorder>();
  }
  // Log entries since the last call.
  std::vector<std::string> TakeLog() { return std::exchange(HookLog(), {}); }

  Engine engine_;
  std::string dir_;
};

}  // namespace tinwing::test
