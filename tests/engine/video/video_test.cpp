// The video player on clips the build encodes: what is known before playback, frames following
// time, the end, and files that cannot be played.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_fixture.h"
#include "engine/backends/ffmpeg/ffmpeg_load.h"
#include "engine/video/video_playback_state.h"

namespace tinwing::audiotest {
namespace {

class VideoTest : public AudioFixture {
 protected:
  static std::string PlayerObject(const std::string& clip, const std::string& extra = "") {
    return R"({"name": "Video", "components": [{"type": "VideoPlayer", "fields": {"clip": {"asset": ")" +
           clip + R"("}, "playOnStart": false)" + extra + "}}]}";
  }
  VideoPlayer* player() { return Get<VideoPlayer>("Video"); }
};

TEST_F(VideoTest, FrameCountAndLengthAreKnownBeforePlaying) {
  // The MP4 carries a frame count; the WebM only a container duration.
  for (const char* clip : {"video/test_2s.mp4", "video/test_2s.webm"}) {
    ASSERT_TRUE(Load(PlayerObject(clip))) << h->lastError();
    VideoPlayer* p = player();
    EXPECT_TRUE(p->prepared()) << clip;
    EXPECT_FALSE(p->playing());
    EXPECT_EQ(p->frameCount(), 60) << clip;
    EXPECT_NEAR(p->length(), 2.0, 0.02) << clip;
    EXPECT_EQ(p->frame(), -1);
    EXPECT_EQ(p->time(), 0.0);
    EXPECT_EQ(p->clip->width, 320);
    EXPECT_EQ(p->clip->height, 180);
  }
}

TEST_F(VideoTest, PlaybackFollowsTimeAndReportsItsEnd) {
  ASSERT_TRUE(Load(PlayerObject("video/test_2s.mp4"))) << h->lastError();
  VideoPlayer* p = player();
  int ends = 0;
  p->onEndReached = [&](VideoPlayer&) { ++ends; };
  h->world().time().SetTimeScale(0);  // playback runs on real time
  p->Play();
  EXPECT_TRUE(p->playing());
  EXPECT_EQ(p->frame(), 0);
  h->Step(1, 1.0f / 30);  // the frame Play was called in does not advance
  h->Step(30, 1.0f / 30);
  EXPECT_NEAR(p->time(), 1.0, 1e-3);
  EXPECT_EQ(p->frame(), 30);
  EXPECT_FALSE(p->endReached());

  // Decoding runs on a worker: the picture arrives, at the clip's size.
  ASSERT_TRUE(StepUntil([&] { return p->texture() != nullptr; }, 20)) << "no frame decoded";
  EXPECT_EQ(p->texture()->width, 320);
  EXPECT_EQ(p->texture()->height, 180);
  EXPECT_EQ(p->texture()->pixels.size(), 320u * 180u * 4u);

  p->Pause();
  double held = p->time();
  h->Step(10, 1.0f / 30);
  EXPECT_EQ(p->time(), held);
  p->Play();
  h->Step(60, 1.0f / 30);
  EXPECT_FALSE(p->playing());
  EXPECT_TRUE(p->endReached());
  EXPECT_FALSE(p->failed());
  EXPECT_EQ(p->frame(), 59);
  EXPECT_NEAR(p->time(), p->length(), 1e-9);
  EXPECT_EQ(ends, 1);
  EXPECT_NE(p->texture(), nullptr);  // the last picture stays up

  p->Stop();
  EXPECT_EQ(p->frame(), -1);
  EXPECT_FALSE(p->endReached());
  EXPECT_EQ(p->texture(), nullptr);
}

TEST_F(VideoTest, LoopingStartsOverAndCountsEachEnd) {
  ASSERT_TRUE(Load(PlayerObject("video/test_2s.mp4", R"(, "looping": true)"))) << h->lastError();
  VideoPlayer* p = player();
  int ends = 0;
  p->onEndReached = [&](VideoPlayer&) { ++ends; };
  p->Play();
  h->Step(1, 0.1f);
  h->Step(25, 0.1f);  // 2.5 s
  EXPECT_TRUE(p->playing());
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(p->time(), 0.5, 1e-3);
  EXPECT_EQ(p->frame(), 15);
}

TEST_F(VideoTest, PlaysOnStartAndStopsWhenDisabled) {
  ASSERT_TRUE(
      h->LoadSceneText(R"({"objects": [{"name": "Video", "components": [{"type": "VideoPlayer",
      "fields": {"clip": {"asset": "video/splash.mp4"}, "targetCameraAlpha": 0.5}}]}]})"))
      << h->lastError();
  VideoPlayer* p = player();
  h->Step(1);
  EXPECT_TRUE(p->playing());
  EXPECT_EQ(p->frameCount(), 90);
  EXPECT_EQ(p->targetCameraAlpha, 0.5f);
  p->SetEnabled(false);
  EXPECT_FALSE(p->playing());
  EXPECT_EQ(p->frame(), -1);
}

TEST_F(VideoTest, UnplayableFilesFailTheLoadNamingTheFile) {
  std::string mp4 = ReadBytes(Generated("video/test_2s.mp4"));
  ASSERT_GT(mp4.size(), 4000u);
  WriteFile("video/truncated.mp4", mp4.substr(0, mp4.size() / 3));
  WriteFile("video/text.mp4", "not a video at all");
  WriteFile("video/sound.mp4", ReadBytes(Generated("audio/coin.wav")));
  for (const char* f :
       {"video/truncated.mp4", "video/text.mp4", "video/sound.mp4", "video/missing.mp4"}) {
    EXPECT_FALSE(Load(PlayerObject(f))) << f;
    EXPECT_NE(h->lastError().find(f), std::string::npos) << h->lastError();
  }
}

TEST_F(VideoTest, FileBrokenAfterLoadingEndsPlaybackWithoutCrashing) {
  WriteFile("video/later.mp4", ReadBytes(Generated("video/test_2s.mp4")));
  ASSERT_TRUE(Load(PlayerObject("video/later.mp4"))) << h->lastError();
  WriteFile("video/later.mp4", "overwritten after the scene loaded");
  VideoPlayer* p = player();
  p->Play();
  EXPECT_FALSE(p->playing());
  EXPECT_TRUE(p->failed());
  EXPECT_TRUE(p->endReached());
  h->Step(5);
  EXPECT_EQ(p->texture(), nullptr);
}

// A clip whose figures were stored by an earlier run loads without opening its file; its player
// opens the file on a thread (after the first frame of a window) and shows no picture until then.
class DeferredVideoTest : public VideoTest {
 protected:
  // Loads a player of `clip` and turns the decoder its loader opened into one still to open.
  VideoPlayer* LoadDeferred(const std::string& clip) {
    EXPECT_TRUE(Load(PlayerObject(clip))) << h->lastError();
    VideoPlayer* p = player();
    auto state = std::make_shared<VideoPlaybackState>();
    state->openedFile = VideoPlaybackState::StampOf(p->clip->absolutePath);
    state->deferred = true;
    state->onOpened = [this](const VideoInfo& info) { openedFigures_.push_back(info.frameCount); };
    p->clip->opened = state;
    return p;
  }
  std::vector<int64_t> openedFigures_;
};

TEST_F(DeferredVideoTest, PlaysFromTheFirstFrameOnceTheFileOpened) {
  VideoPlayer* p = LoadDeferred("video/test_2s.mp4");
  ASSERT_TRUE(FfmpegLoadBegun()) << "headless starts load FFmpeg at once";
  EXPECT_TRUE(p->prepared());
  p->Play();
  EXPECT_TRUE(p->playing());
  EXPECT_EQ(p->texture(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return p->texture() != nullptr; }, 200)) << "no frame decoded";
  EXPECT_EQ(openedFigures_, std::vector<int64_t>{60});
  EXPECT_EQ(p->texture()->width, 320);
  EXPECT_FALSE(p->texture()->mipmapped);
  EXPECT_FALSE(p->failed());
  // Time, not decoding, sets the frame; the end comes at the clip's length.
  h->Step(120, 1.0f / 30);
  EXPECT_TRUE(p->endReached());
  EXPECT_FALSE(p->failed());
  EXPECT_EQ(p->frame(), 59);
}

TEST_F(DeferredVideoTest, AFileThatNoLongerPlaysEndsPlaybackAsFailed) {
  WriteFile("video/later.mp4", ReadBytes(Generated("video/test_2s.mp4")));
  VideoPlayer* p = LoadDeferred("video/later.mp4");
  // Broken with the stamp kept, as if the file had been damaged without its size or date showing.
  WriteFile("video/later.mp4", "overwritten after the scene loaded");
  std::static_pointer_cast<VideoPlaybackState>(p->clip->opened)->openedFile =
      VideoPlaybackState::StampOf(p->clip->absolutePath);
  p->Play();
  EXPECT_TRUE(p->playing());
  ASSERT_TRUE(StepUntil([&] { return p->endReached(); }, 200));
  EXPECT_TRUE(p->failed());
  EXPECT_FALSE(p->playing());
  EXPECT_EQ(p->texture(), nullptr);
  EXPECT_TRUE(openedFigures_.empty());
}

TEST_F(DeferredVideoTest, StoppingWhileTheFileOpensIsSafe) {
  VideoPlayer* p = LoadDeferred("video/test_2s.mp4");
  p->Play();
  h->Step(1);
  p->Stop();
  EXPECT_FALSE(p->playing());
  p->Play();  // opens the file itself: the clip's prepared decoder went with the first Play
  ASSERT_TRUE(StepUntil([&] { return p->texture() != nullptr; }, 200));
}

}  // namespace
}  // namespace tinwing::audiotest
