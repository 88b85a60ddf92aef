// Every sound file goes through one decoder (FFmpeg): WAV in its codings and at any rate comes
// out as clamped float samples at the device's rate, at the pitch it was recorded at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio_fixture.h"
#include "engine/audio/voice_bank.h"
#include "engine/backends/ffmpeg/audio_file_decoder.h"
#include "signal_util.h"

namespace tinwing::audiotest {
namespace {

class DecoderTest : public ::testing::Test {
 protected:
  DecoderTest() {
    dir_ = (fs::temp_directory_path() / ("tinwing-decoder-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
  }
  ~DecoderTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    return path;
  }
  std::string dir_;
};

TEST_F(DecoderTest, WavOfAnyCodingAndRateComesOutAtTheDeviceRateAndItsOwnPitch) {
  struct Case {
    const char* name;
    int rate, channels, format, bits;
  };
  const Case cases[] = {
      {"u8_8k.wav", 8000, 1, 1, 8},
      {"s16_22k.wav", 22050, 1, 1, 16},
      {"s16_44k_stereo.wav", 44100, 2, 1, 16},
      {"s24_48k.wav", 48000, 1, 1, 24},
      {"s32_96k.wav", 96000, 2, 1, 32},
      {"f32_32k.wav", 32000, 1, 3, 32},
  };
  constexpr double kHz = 440, kAmplitude = 0.5, kSeconds = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, WavBytes(c.rate, c.channels, c.format, c.bits,
                                              Sine(c.rate, c.channels, kHz, kAmplitude, kSeconds)));
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(DecodeAudioFile(path, clip, error)) << error;
    EXPECT_EQ(clip.sampleRate, kClipSampleRate);
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_NEAR(clip.length(), kSeconds, 0.01);
    // Skip the resampler's edges; the tone keeps its frequency and level.
    std::vector<float> left = Channel(clip.samples, clip.channels, 0);
    std::vector<float> middle(left.begin() + 2400, left.end() - 2400);
    EXPECT_NEAR(ToneAmplitude(middle, kHz, kClipSampleRate), kAmplitude, 0.03);
    EXPECT_LT(ToneAmplitude(middle, kHz * 1.5, kClipSampleRate), 0.01);
  }
}

TEST_F(DecoderTest, SilentClippedAndBrokenSamplesStillDecode) {
  AudioClip clip;
  std::string error;
  // Silence is a sound like any other.
  std::string silent = Write("silent.wav", WavBytes(11025, 1, 1, 16, std::vector<float>(11025)));
  ASSERT_TRUE(DecodeAudioFile(silent, clip, error)) << error;
  EXPECT_NEAR(clip.length(), 1.0, 0.01);
  EXPECT_TRUE(std::all_of(clip.samples.begin(), clip.samples.end(),
                          [](float v) { return std::fabs(v) < 1e-6f; }));

  // Float samples beyond full scale are clamped, non-numbers read 0.
  std::vector<float> wild(4800, 3.0f);
  for (std::size_t i = 1; i < wild.size(); i += 2) wild[i] = -7.0f;
  wild[100] = std::nanf("");
  wild[101] = INFINITY;
  std::string clipped = Write("clipped.wav", WavBytes(48000, 1, 3, 32, wild));
  ASSERT_TRUE(DecodeAudioFile(clipped, clip, error)) << error;
  ASSERT_EQ(clip.samples.size(), wild.size());
  EXPECT_EQ(clip.samples[0], 1.0f);
  EXPECT_EQ(clip.samples[1], -1.0f);
  EXPECT_EQ(clip.samples[100], 0.0f);
  for (float v : clip.samples) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);

  // More than two channels are mixed down to stereo.
  std::string six = Write("six.wav", WavBytes(48000, 6, 1, 16, Sine(48000, 6, 440, 0.3, 0.2)));
  ASSERT_TRUE(DecodeAudioFile(six, clip, error)) << error;
  EXPECT_EQ(clip.channels, 2);
  EXPECT_GT(ToneAmplitude(Channel(clip.samples, 2, 0), 440, kClipSampleRate), 0.05);
}

TEST_F(DecoderTest, EmptyOrCutShortFilesAreRefusedWithAReason) {
  std::string whole = WavBytes(22050, 1, 1, 16, Sine(22050, 1, 440, 0.5, 0.5));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cut.wav", whole.substr(0, whole.size() / 2), "cut short"},
      {"no_samples.wav", WavBytes(22050, 1, 1, 16, {}), "no samples"},
      {"noise.wav", std::string(3000, '\x5a'), ""},  // whatever FFmpeg makes of it
  };
  for (const Case& c : cases) {
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(DecodeAudioFile(Write(c.name, c.bytes), clip, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// A file at another rate plays through the engine at its own pitch: the device renders 48 kHz.
TEST_F(DecoderTest, ClipRecordedAtAnotherRatePlaysAtItsPitch) {
  std::string path = Write("low.wav", WavBytes(16000, 1, 1, 16, Sine(16000, 1, 500, 0.5, 1.0)));
  auto clip = std::make_shared<AudioClip>();
  std::string error;
  ASSERT_TRUE(DecodeAudioFile(path, *clip, error)) << error;
  VoiceBank bank(48000);
  PublishedVoice v;
  v.id = 1;
  v.clip = clip;
  bank.Publish({v});
  std::vector<float> out(2 * 24000);
  bank.Render(out.data(), 24000);
  std::vector<float> left = Channel(out, 2, 0);
  EXPECT_NEAR(ToneAmplitude(left, 500, 48000), 0.5, 0.03);
}

}  // namespace
}  // namespace tinwing::audiotest
