// Long sounds are streamed: the clip holds no samples, and each voice decodes the file as it
// plays. A streamed voice must sound exactly like the same clip decoded whole: across the loop
// point, at another pitch, from a start position and after a seek.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/voice_bank.h"
#include "engine/backends/ffmpeg/audio_file_decoder.h"
#include "signal_util.h"

namespace tinwing::audiotest {
namespace {

double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

struct Clips {
  std::shared_ptr<AudioClip> decoded, streamed;
};

Clips Both(const std::string& relative) {
  Clips c{std::make_shared<AudioClip>(), std::make_shared<AudioClip>()};
  std::string error;
  const std::string path = std::string(TINWING_GENERATED_DIR) + "/" + relative;
  EXPECT_TRUE(DecodeAudioFile(path, *c.decoded, error)) << error;
  EXPECT_TRUE(StreamAudioFile(path, *c.streamed, error)) << error;
  return c;
}

TEST(StreamedClipTest, ReadsTheSameSamplesAsTheDecodedClipAndAgainAfterARestart) {
  for (const char* file : {"audio/music_loop.ogg", "audio/engine_loop.wav"}) {
    SCOPED_TRACE(file);
    const Clips c = Both(file);
    ASSERT_TRUE(c.streamed->streamed());
    EXPECT_TRUE(c.streamed->samples.empty());
    EXPECT_EQ(c.streamed->channels, c.decoded->channels);
    EXPECT_NEAR(c.streamed->length(), c.decoded->length(), 0.05);
    std::string error;
    std::unique_ptr<AudioStream> s = c.streamed->openStream(error);
    ASSERT_NE(s, nullptr) << error;
    std::vector<float> read;
    int n = 0;
    while ((n = s->Read(read, 1000)) > 0) {
    }
    EXPECT_EQ(n, 0);
    ASSERT_EQ(read.size(), c.decoded->samples.size());
    EXPECT_EQ(read, c.decoded->samples);
    ASSERT_TRUE(s->Restart());
    read.clear();
    ASSERT_EQ(s->Read(read, 5000), 5000);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), c.decoded->samples.begin()));
  }
}

// A load opens the file once and picks by the length it declares: the same file is streamed or
// decoded whole on either side of its length, with the same channels and length.
TEST(StreamedClipTest, ALoadStreamsOnlyFilesLongerThanTheLimit) {
  const std::string path = std::string(TINWING_GENERATED_DIR) + "/audio/music_loop.ogg";
  const Clips both = Both("audio/music_loop.ogg");
  const double seconds = both.decoded->length();
  ASSERT_GT(seconds, 1.0);
  for (const auto& [limit, streamed] : {std::pair{seconds - 0.5, true}, {seconds + 0.5, false}}) {
    SCOPED_TRACE(limit);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(LoadAudioFile(path, limit, clip, error)) << error;
    EXPECT_EQ(clip.streamed(), streamed);
    EXPECT_EQ(clip.samples.empty(), streamed);
    EXPECT_EQ(clip.channels, both.decoded->channels);
    EXPECT_NEAR(clip.length(), seconds, 0.05);
  }
  AudioClip clip;
  std::string error;
  EXPECT_FALSE(LoadAudioFile(path + ".missing", 8, clip, error));
  EXPECT_FALSE(error.empty());
}

TEST(StreamedClipTest, FilesThatCannotBePlayedAreRefusedAtLoad) {
  const std::string path =
      (fs::temp_directory_path() / ("tinwing-stream-" + std::to_string(::getpid()) + ".ogg"))
          .string();
  { std::ofstream(path, std::ios::binary) << "OggS but not really a sound"; }
  AudioClip clip;
  std::string error;
  EXPECT_FALSE(StreamAudioFile(path, clip, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(StreamAudioFile(path + ".missing", clip, error));
  fs::remove(path);
}

// Renders `seconds` from a voice of `clip`, in blocks of 1024 frames; for a streamed clip the
// windows are filled before each block, as the stream thread keeps them full.
std::vector<float> Play(const std::shared_ptr<AudioClip>& clip, PublishedVoice v, double seconds,
                        double seekAt = -1, double seekTo = 0) {
  VoiceBank bank(48000, false);
  v.clip = clip;
  bank.Publish({v});
  std::vector<float> all, block(2 * 1024);
  const auto blocks = static_cast<int>(seconds * 48000 / 1024);
  for (int b = 0; b < blocks; ++b) {
    if (seekAt >= 0 && b == static_cast<int>(seekAt * 48000 / 1024)) {
      v.position = seekTo;
      ++v.seekSerial;
      bank.Publish({v});
    }
    bank.FillStreams();
    bank.Render(block.data(), 1024);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

float MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float d = a.size() == b.size() ? 0.0f : 1e9f;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

TEST(StreamedVoiceTest, SoundsLikeTheDecodedClip) {
  const Clips c = Both("audio/engine_loop.wav");  // 2 s: the cases run past the loop point
  struct Case {
    const char* name;
    bool loop;
    float pitch;
    double start, seekAt, seekTo;
  };
  const Case cases[] = {
      {"looping", true, 1.0f, 0, -1, 0},
      {"looping faster", true, 1.3f, 0, -1, 0},
      {"looping slower from 1.5 s", true, 0.7f, 1.5, -1, 0},
      {"once, then silent", false, 1.0f, 0.5, -1, 0},
      {"looping, seeked back", true, 1.0f, 0, 0.6, 0.1},
      {"looping, seeked near the end", true, 1.0f, 0, 0.3, 1.95},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PublishedVoice v;
    v.id = 1;
    v.loop = k.loop;
    v.pitch = k.pitch;
    v.position = k.start;
    v.gainLeft = 0.8f;
    v.gainRight = 0.5f;
    const std::vector<float> decoded = Play(c.decoded, v, 4.5, k.seekAt, k.seekTo);
    const std::vector<float> streamed = Play(c.streamed, v, 4.5, k.seekAt, k.seekTo);
    EXPECT_LT(MaxDifference(decoded, streamed), 1e-5f);
    // The comparison means something only if the clip was heard, to the end when not looping.
    EXPECT_GT(Rms(Channel(streamed, 2, 0)), 0.01);
    if (!k.loop) {
      EXPECT_EQ(Rms(std::vector<float>(streamed.end() - 2000, streamed.end())), 0);
    }
  }
}

TEST(StreamedVoiceTest, TheBanksOwnThreadKeepsAStreamedVoicePlaying) {
  const Clips c = Both("audio/music_loop.ogg");
  VoiceBank bank(48000);
  PublishedVoice v;
  v.id = 1;
  v.loop = true;
  v.clip = c.streamed;
  bank.Publish({v});
  std::vector<float> block(2 * 1024);
  // Played in step with real time, as a device does; heard as soon as the thread has read. Blocks
  // rendered before the thread has caught up are silent; the bound on tries (20 s) only stops a
  // voice that never plays, so a slow machine passes later rather than failing.
  int heard = 0;
  for (int b = 0; b < 4000 && heard < 40; ++b) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bank.Render(block.data(), 1024);
    if (Rms(Channel(block, 2, 0)) > 0.001) ++heard;
  }
  EXPECT_EQ(heard, 40);
}

class StreamLoadTest : public AudioFixture {};

TEST_F(StreamLoadTest, LongSoundsAreStreamedAndShortOnesDecoded) {
  ASSERT_TRUE(Load(SourceObject("Music", R"("clip": {"asset": "audio/music_loop.ogg"})") + "," +
                   SourceObject("Coin", R"("clip": {"asset": "audio/coin.wav"})")))
      << h->lastError();
  const auto& music = Get<AudioSource>("Music")->clip;
  const auto& coin = Get<AudioSource>("Coin")->clip;
  ASSERT_TRUE(music && coin);
  EXPECT_TRUE(music->streamed());
  EXPECT_TRUE(music->samples.empty());
  EXPECT_NEAR(music->length(), 16.0, 0.05);
  EXPECT_FALSE(coin->streamed());
  EXPECT_FALSE(coin->samples.empty());
}

}  // namespace
}  // namespace tinwing::audiotest
