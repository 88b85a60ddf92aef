// A content directory of its own for sound tests (build list, the game's mixer, and whatever
// broken files a test writes), a headless harness on it, and a test component that holds a
// mixer and two of its snapshots the way game components do.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/audio/audio_system.h"
#include "harness/harness.h"
#include "platform/audio.h"
#include "platform/video.h"

namespace tinwing::audiotest {

namespace fs = std::filesystem;

struct MixerUser : Component {
  static constexpr const char* kTypeName = "TestMixerUser";
  std::shared_ptr<AudioMixer> mixer;
  MixerSnapshot paused;
  MixerSnapshot unpaused;
  static void Describe(TypeBuilder<MixerUser>& b) {
    b.Field<&MixerUser::mixer>("mixer")
        .Field<&MixerUser::paused>("paused")
        .Field<&MixerUser::unpaused>("unpaused");
  }
};

// The mixer and both snapshots of the game's mixer file, as a scene object.
inline const char* kMixerObject =
    R"({"name": "Mixer", "components": [{"type": "TestMixerUser", "fields": {
  "mixer": {"asset": "audio/main_mixer.json"},
  "paused": {"mixer": {"asset": "audio/main_mixer.json"}, "name": "Paused"},
  "unpaused": {"mixer": {"asset": "audio/main_mixer.json"}, "name": "Unpaused"}}}]})";

class AudioFixture : public ::testing::Test {
 protected:
  explicit AudioFixture(bool withDevice = false) {
    contentDir_ = (fs::temp_directory_path() / ("tinwing-audio-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(counter_++)))
                      .string();
    fs::create_directories(contentDir_ + "/audio");
    fs::create_directories(contentDir_ + "/video");
    WriteFile("build.json", R"({"scenes": []})");
    fs::copy_file(std::string(TINWING_CONTENT_DIR) + "/audio/main_mixer.json",
                  contentDir_ + "/audio/main_mixer.json");
    HarnessOptions o;
    o.contentDir = contentDir_;
    o.installGame = false;
    o.withAudioDevice = withDevice;
    h = std::make_unique<Harness>(o);
    h->engine().registry().RegisterComponent<MixerUser>();
  }
  ~AudioFixture() override {
    h.reset();
    std::error_code ec;
    fs::remove_all(contentDir_, ec);
  }

  void WriteFile(const std::string& relative, const std::string& bytes) {
    std::ofstream f(contentDir_ + "/" + relative, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Generated(const std::string& relative) {
    return std::string(TINWING_GENERATED_DIR) + "/" + relative;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  // Loads a scene of the given objects (JSON texts, comma-joined).
  bool Load(const std::string& objects) {
    return h->LoadSceneText(R"({"objects": [)" + objects + "]}");
  }

  AudioSystem& audio() { return *h->world().Subsystem<AudioSystem>(); }
  template <class T>
  T* Get(const std::string& object) {
    SceneObject* o = h->Find(object);
    return o ? o->Get<T>() : nullptr;
  }
  AudioMixer& mixer() { return *Get<MixerUser>("Mixer")->mixer; }

  // Steps frames (sleeping a little each) until `done` holds; for work on other threads.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      h->Step(1);
    }
    return done();
  }

  std::string contentDir_;
  std::unique_ptr<Harness> h;
  static inline int counter_ = 0;
};

// A source object with the given fields (JSON members, without braces).
inline std::string SourceObject(const std::string& name, const std::string& fields,
                                const std::string& position = "[0, 0, 0]") {
  return R"({"name": ")" + name + R"(", "position": )" + position +
         R"(, "components": [{"type": "AudioSource", "fields": {)" + fields + "}}]}";
}

}  // namespace tinwing::audiotest
