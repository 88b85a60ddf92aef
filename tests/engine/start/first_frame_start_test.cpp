// What a windowed start leaves until its first frame has been shown: the sound device, and the
// opening of video clips whose figures an earlier run stored. Both must give the same game as
// a start that does everything at once: sound comes, clips play, a changed file is opened anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "engine/video/video_playback_state.h"
#include "platform/object.h"
#include "platform/video.h"
#include "platform/world.h"
#include "support/temp_dir.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

// Runs real engines on two temporary directories and watches what they put off. The content
// directory holds one copied clip; the data directory outlives each engine a test makes, so a
// second Start in the same test stands for a later run of the game. Tests load a scene and then
// step frames by hand, which lets them look at the state before the first frame, after it and
// later. A first engine is shut down and destroyed before the next one starts on the same data.
class FirstFrameStart : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already set in the environment; otherwise SDL's dummy
  // driver lets the device open on a machine without sound hardware.
  FirstFrameStart() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    fs::create_directories(content_.path() / "video");
    std::ofstream(content_.path() / "build.json") << R"({"scenes": []})";
    // A copy, since one test appends to the clip and the generated original must stay as it is.
    fs::copy_file(fs::path(TINWING_GENERATED_DIR) / "video/test_2s.mp4", ClipFile());
  }
  fs::path ClipFile() const { return content_.path() / "video/clip.mp4"; }

  // A windowed engine (no window is needed for what is tested) on the shared data directory.
  std::unique_ptr<Engine> Start(bool withDevice = false) {
    auto engine = std::make_unique<Engine>();
    InstallCoreTypes(*engine);
    InstallAudio(*engine, withDevice, /*deviceAfterFirstFrame=*/true);
    EngineConfig config;
    config.contentDir = content_.path().string();
    config.generatedDir = TINWING_GENERATED_DIR;
    config.dataDir = data_.path().string();
    config.useStore = false;
    config.headless = false;
    std::string error;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, so they don't compile
    // in a function that returns one. After a failed Init the engine is still handed back.
    EXPECT_TRUE(engine->Init(config, error)) << error;
    return engine;
  }
  static VideoPlayer* LoadPlayer(Engine& engine) {
    std::string error;
    EXPECT_TRUE(engine.LoadSceneFromText(
        R"({"objects": [{"name": "Video", "components": [{"type": "VideoPlayer",
            "fields": {"clip": {"asset": "video/clip.mp4"}}}]}]})",
        "Test", 3, error))
        << error;
    SceneObject* object = engine.world().Find("Video");
    return object ? object->Get<VideoPlayer>() : nullptr;
  }
  static bool FramesUntilPicture(Engine& engine, VideoPlayer& player) {
    // Sleeping gives work outside this loop real time to finish. The limit turns a clip that never
    // shows a picture into a failed test instead of a hang; 400 steps of 1/60 s are about 6.7 s of
    // game time, well past the clip's two seconds.
    for (int i = 0; i < 400 && player.texture() == nullptr; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.RunFrame(1.0f / 60.0f);
    }
    return player.texture() != nullptr;
  }

  TempDir content_{"tinwing_first_frame_content"};
  TempDir data_{"tinwing_first_frame_data"};
};

TEST_F(FirstFrameStart, TheSoundDeviceOpensAtTheStartOfTheSecondFrame) {
  auto engine = Start(/*withDevice=*/true);
  std::string error;
  ASSERT_TRUE(engine->LoadSceneFromText(R"({"objects": []})", "Test", 3, error)) << error;
  AudioSystem* audio = engine->FindSubsystem<AudioSystem>();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->output(), nullptr);
  engine->RunFrame(1.0f / 60.0f);
  EXPECT_EQ(audio->output(), nullptr) << "the first frame is shown without waiting for the device";
  engine->RunFrame(1.0f / 60.0f);
  ASSERT_NE(audio->output(), nullptr);
  EXPECT_EQ(audio->output()->sampleRate(), 48000);
  engine->Shutdown();
}

TEST_F(FirstFrameStart, AClipSeenByAnEarlierRunLoadsFromItsStoredFiguresAndStillPlays) {
  {
    auto first = Start();
    VideoPlayer* p = LoadPlayer(*first);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->clip, nullptr);
    // Also passes when opened is null: only a deferred opening would be wrong here.
    EXPECT_FALSE(p->clip->opened && p->clip->opened->deferred) << "nothing is stored yet";
    first->Shutdown();
  }
  ASSERT_TRUE(fs::exists(data_.path() / "video_info.json"));

  auto second = Start();
  VideoPlayer* p = LoadPlayer(*second);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->clip->opened, nullptr);
  EXPECT_TRUE(p->clip->opened->deferred);
  EXPECT_EQ(p->clip->opened->decoder, nullptr) << "the file is not opened at load";
  // With no decoder, these answers have to come from the stored figures: 60 frames in 2 s, 30 a
  // second. The tolerance of 0.02 s on the length is less than one frame, 1/30 s.
  EXPECT_TRUE(p->prepared());
  EXPECT_EQ(p->frameCount(), 60);
  EXPECT_NEAR(p->length(), 2.0, 0.02);
  EXPECT_EQ(p->clip->width, 320);
  second->RunFrame(1.0f / 60.0f);
  EXPECT_EQ(p->texture(), nullptr) << "no picture before the first frame is shown";
  ASSERT_TRUE(FramesUntilPicture(*second, *p));
  EXPECT_EQ(p->texture()->width, 320);
  EXPECT_FALSE(p->failed());
  second->Shutdown();
}

TEST_F(FirstFrameStart, AClipWhoseFileChangedIsOpenedAtLoadAgain) {
  {
    auto first = Start();
    // The player itself is not needed; loading the clip is what gets its figures stored.
    LoadPlayer(*first);
    first->Shutdown();
  }
  // A byte more: the size no longer matches what was stored.
  std::ofstream(ClipFile(), std::ios::binary | std::ios::app) << '\0';
  auto second = Start();
  VideoPlayer* p = LoadPlayer(*second);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->clip->opened, nullptr);
  EXPECT_FALSE(p->clip->opened->deferred);
  EXPECT_NE(p->clip->opened->decoder, nullptr);
  ASSERT_TRUE(FramesUntilPicture(*second, *p));
  second->Shutdown();
}

}  // namespace
}  // namespace tinwing
