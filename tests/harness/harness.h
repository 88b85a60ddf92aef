// The headless test harness: a real engine with null device backends, a temporary data directory
// (fresh preference store), a seeded random generator, and helpers to load scenes, step frames,
// inject input and inspect objects. Every game test builds on it.
//
//   Harness h;                                  // everything installed, headless
//   h.LoadSceneText(R"({"objects":[...]})");    // or LoadSceneFile / LoadScene("S3_CityToy")
//   h.input().SetKey(Key::Escape, true);
//   h.Step(10);                                 // ten frames of 1/60 s
//   EXPECT_EQ(h.Find("Panel")->activeSelf(), true);
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/world.h"

namespace tinwing {

struct HarnessOptions {
  // Content root; default: the repository's content/ directory.
  std::string contentDir;
  // Data directory; default: a fresh temporary directory removed with the harness.
  std::string dataDir;
  uint64_t seed = 1;
  bool autopilot = false;        // as --autopilot: every gameplay scene gets a built-in pilot
  bool installGame = true;       // register the game's component types
  bool installAudio = true;      // audio core with no device (state only)
  bool withAudioDevice = false;  // open SDL audio (dummy driver) as well
  // Scene switches at a fixed frame whatever the reader's speed (EngineConfig::waitForSceneReads).
  bool waitForSceneReads = false;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();

  // Loading. Each returns false and stores the message (see lastError) on a content error.
  bool LoadSceneText(const std::string& json, const std::string& name = "TestScene",
                     int buildIndex = 3);
  bool LoadSceneFile(const std::string& path,
                     int buildIndex = 3);          // path: absolute or under fixtures
  bool LoadScene(const std::string& nameOrIndex);  // through build.json
  const std::string& lastError() const { return lastError_; }

  // Runs frames of `dt` unscaled seconds. Input set before a Step is seen by that Step's frame;
  // key and pointer edges (pressed/released this frame) are cleared after each frame.
  void Step(int frames = 1, float dt = 1.0f / 60.0f);
  // Runs frames until `seconds` of unscaled time have passed.
  void StepSeconds(float seconds, float dt = 1.0f / 60.0f);

  Engine& engine() { return *engine_; }
  World& world() { return engine_->world(); }
  Input& input() { return world().input(); }
  PreferenceStore& store() { return world().store(); }
  SceneObject* Find(const std::string& name) { return world().Find(name); }
  // Finds by name including inactive objects (depth-first over every root).
  SceneObject* FindAny(const std::string& name);
  const std::string& dataDir() const { return dataDir_; }

  // Fixture path helper: TINWING_FIXTURES_DIR + "/" + relative.
  static std::string Fixture(const std::string& relative);

 private:
  std::unique_ptr<Engine> engine_;
  std::string dataDir_;
  bool ownsDataDir_ = false;
  std::string lastError_;
};

}  // namespace tinwing
