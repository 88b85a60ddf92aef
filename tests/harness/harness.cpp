/*
 * Starts a real engine for a test and drives it one frame at a time. The constructor turns
 * HarnessOptions into an EngineSetup and starts the engine, and the destructor takes both engine
 * and temporary directory down again. Scene files are read into memory and go through the same
 * text loader as inline JSON. Time moves only through Step, which StepSeconds repeats, so a test
 * sets input or pushes events first and steps afterwards.
 */
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "engine/core/scene_graph.h"
#include "engine/install.h"
#include "platform/log.h"

namespace tinwing {

namespace fs = std::filesystem;

namespace {
// mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy of the
// pattern. On failure the test is marked failed and the result is empty.
std::string MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "tinwing-test-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary data directory under " << fs::temp_directory_path();
    return {};
  }
  return std::string(buf.data());
}
}  // namespace

Harness::Harness(HarnessOptions options) : engine_(std::make_unique<Engine>()) {
  if (options.dataDir.empty()) {
    dataDir_ = MakeTempDir();
    // Only a directory made here is removed later; one passed in by the caller outlives the
    // harness.
    ownsDataDir_ = !dataDir_.empty();
  } else {
    dataDir_ = options.dataDir;
  }
  EngineSetup setup;
  setup.config.contentDir =
      options.contentDir.empty() ? std::string(TINWING_CONTENT_DIR) : options.contentDir;
  setup.config.generatedDir = TINWING_GENERATED_DIR;
  setup.config.dataDir = dataDir_;
  setup.config.seed = options.seed;
  setup.config.headless = true;
  setup.config.useStore = true;
  setup.config.autopilot = options.autopilot;
  setup.audio = options.installAudio;
  setup.audioDevice = options.withAudioDevice;
  if (options.installGame) setup.modules.push_back(InstallGame);
  setup.config.waitForSceneReads = options.waitForSceneReads;
  std::string error;
  if (StartEngine(*engine_, setup, error) != StartFailure::None) {
    // A failed start does not throw: the engine object stays in place, and the test carries on
    // already marked as failed.
    lastError_ = error;
    ADD_FAILURE() << "engine start failed: " << error;
  }
}

Harness::~Harness() {
  // The engine goes before its data directory, so that nothing is deleted under a running engine.
  engine_.reset();
  if (ownsDataDir_) {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }
}

bool Harness::LoadSceneText(const std::string& json, const std::string& name, int buildIndex) {
  lastError_.clear();
  return engine_->LoadSceneFromText(json, name, buildIndex, lastError_);
}

bool Harness::LoadSceneFile(const std::string& path, int buildIndex) {
  fs::path p(path);
  // A relative path that exists from the working directory wins over a fixture of the same name.
  if (p.is_relative() && !fs::exists(p)) p = Fixture(path);
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) {
    lastError_ = "cannot read scene file " + p.string();
    return false;
  }
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return LoadSceneText(text, p.stem().string(), buildIndex);
}

bool Harness::LoadScene(const std::string& nameOrIndex) {
  lastError_.clear();
  return engine_->LoadScene(nameOrIndex, lastError_);
}

void Harness::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    engine_->RunFrame(dt);
    // Headless there is no device backend to clear edges at the next poll: clear them here, so
    // an injected press lasts exactly the one frame that follows it.
    input().BeginFrame();
  }
}

void Harness::StepSeconds(float seconds, float dt) {
  if (dt <= 0) return;
  // Without the 1e-6 allowance, rounding in the summed time could add a frame: 1 s at a dt of 0.25
  // should take four.
  double start = world().time().unscaledTime();
  while (world().time().unscaledTime() - start < seconds - 1e-6) Step(1, dt);
}

SceneObject* Harness::FindAny(const std::string& name) {
  std::vector<SceneObject*> roots;
  engine_->sceneGraph().Roots(roots);
  // Parents are visited before their children, so the first match in that order wins when names
  // repeat.
  std::function<SceneObject*(SceneObject&)> visit = [&](SceneObject& o) -> SceneObject* {
    if (o.name() == name) return &o;
    for (std::size_t i = 0; i < o.transform().childCount(); ++i)
      if (SceneObject* hit = visit(o.transform().GetChild(i)->object())) return hit;
    return nullptr;
  };
  for (SceneObject* r : roots)
    if (SceneObject* hit = visit(*r)) return hit;
  return nullptr;
}

std::string Harness::Fixture(const std::string& relative) {
  return std::string(TINWING_FIXTURES_DIR) + "/" + relative;
}

}  // namespace tinwing
