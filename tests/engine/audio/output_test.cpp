// Rendering voices into device blocks, and the real SDL2_mixer output on SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/audio_fixture.h"
#include "engine/audio/voice_bank.h"

namespace tinwing::audiotest {
namespace {

std::shared_ptr<const AudioClip> ConstantClip(int rate, int channels, float value, double seconds) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->channels = channels;
  c->samples.assign(static_cast<std::size_t>(rate * seconds) * channels, value);
  return c;
}

TEST(VoiceBankTest, MixesAtTheGivenGainsAndEndsWithTheClip) {
  VoiceBank bank(48000);
  PublishedVoice a;
  a.id = 1;
  a.clip =
      ConstantClip(24000, 1, 0.5f, 0.01);  // 240 frames at half the output rate: 480 output frames
  a.gainLeft = 1;
  a.gainRight = 0.5f;
  PublishedVoice b = a;
  b.id = 2;
  b.clip = ConstantClip(48000, 2, 0.25f, 1.0);
  b.gainLeft = b.gainRight = 1;
  bank.Publish({a, b});

  std::vector<float> out(2 * 400);
  bank.Render(out.data(), 400);
  EXPECT_NEAR(out[0], 0.75f, 1e-5f);  // 0.5 + 0.25
  EXPECT_NEAR(out[1], 0.5f, 1e-5f);   // 0.25 + 0.25
  bank.Render(out.data(), 400);
  EXPECT_NEAR(out[2 * 399], 0.25f, 1e-5f);  // the short voice has ended
  EXPECT_NEAR(out[2 * 399 + 1], 0.25f, 1e-5f);

  // A paused voice holds its place; an unpublished one stops.
  b.paused = true;
  bank.Publish({b});
  bank.Render(out.data(), 400);
  EXPECT_EQ(out[0], 0.0f);
  bank.Publish({});
  EXPECT_EQ(bank.voiceCount(), 0u);
}

TEST(VoiceBankTest, LoudSumsAreClampedAndGainChangesGlide) {
  VoiceBank bank(48000);
  PublishedVoice v;
  v.id = 7;
  v.clip = ConstantClip(48000, 1, 0.9f, 1.0);
  v.loop = true;
  v.gainLeft = v.gainRight = 2;
  bank.Publish({v});
  std::vector<float> out(2 * 480);
  bank.Render(out.data(), 480);
  EXPECT_EQ(out[0], 1.0f);
  v.gainLeft = v.gainRight = 0;
  bank.Publish({v});
  bank.Render(out.data(), 480);
  EXPECT_GT(out[0], 0.5f);              // starts near the old level...
  EXPECT_NEAR(out[2 * 479], 0, 1e-5f);  // ...and reaches the new one by the block's end
}

class DeviceTest : public AudioFixture {
 protected:
  DeviceTest() : AudioFixture(WithDummyDriver()) {}
  static bool WithDummyDriver() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
  }
};

TEST_F(DeviceTest, RealMixerRendersWhatTheEnginePlays) {
  AudioOutput* out = audio().output();
  ASSERT_NE(out, nullptr) << "the SDL2_mixer output did not open";
  EXPECT_GT(out->sampleRate(), 0);
  ASSERT_TRUE(
      Load(SourceObject("Music", R"("clip": {"asset": "audio/music_loop.wav"}, "loop": true)")))
      << h->lastError();
  ASSERT_TRUE(StepUntil([&] { return out->stats().peak > 0.05f; }))
      << "no sound reached the device";
  EXPECT_GT(out->stats().blocks, 0u);
  EXPECT_TRUE(Get<AudioSource>("Music")->playing());
}

}  // namespace
}  // namespace tinwing::audiotest
