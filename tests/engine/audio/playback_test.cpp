// How sources play: pitch and volume clamped into range and followed by the device voices, clips
// played at a point that join or take over instead of piling up, and the start log.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/audio_fixture.h"
#include "engine/audio/voice_bank.h"
#include "engine/audio/signal_util.h"

namespace tinwing::audiotest {
namespace {

class PlaybackTest : public AudioFixture {};

TEST_F(PlaybackTest, PitchAndVolumeOutOfRangePlayClamped) {
  ASSERT_TRUE(
      Load(SourceObject("Engine", R"("clip": {"asset": "audio/engine_loop.wav"}, "loop": true)")))
      << h->lastError();
  h->Step(1);
  AudioSource* s = Get<AudioSource>("Engine");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float volume, pitch;
    float playedVolume, playedPitch;
  };
  const Case cases[] = {
      {0.5f, 1.5f, 0.5f, 1.5f},
      {3.0f, 10.0f, 1.0f, AudioSource::kMaxPitch},
      {-2.0f, 0.0f, 0.0f, AudioSource::kMinPitch},
      {nan, nan, 0.0f, 1.0f},
      {1.0f, -4.0f, 1.0f, AudioSource::kMinPitch},
  };
  for (const Case& c : cases) {
    s->volume = c.volume;
    s->pitch = c.pitch;
    EXPECT_EQ(s->PlayedVolume(), c.playedVolume) << c.volume;
    EXPECT_EQ(s->PlayedPitch(), c.playedPitch) << c.pitch;
    // The voice follows: its gain is the clamped volume, its position moves at the clamped pitch.
    float before = s->time();
    h->StepSeconds(0.1f);
    float l = 0, r = 0;
    ASSERT_TRUE(audio().VoiceGains(*s, l, r));
    EXPECT_NEAR(l, c.playedVolume, 1e-6f);
    float moved = std::fmod(s->time() - before + 2.0f, 2.0f);  // the loop is 2 s long
    EXPECT_NEAR(moved, 0.1f * c.playedPitch, 0.02f) << c.pitch;
  }
}

// A 1 kHz tone played at pitch 1.5 comes out at 1.5 kHz; a pitch change glides over one block.
TEST(VoiceBankPitchTest, PlaybackRateFollowsThePitch) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = 48000;
  clip->channels = 1;
  clip->samples = Sine(48000, 1, 1000, 0.5, 1.0);
  VoiceBank bank(48000);
  PublishedVoice v;
  v.id = 3;
  v.clip = clip;
  v.loop = true;
  v.pitch = 1.5f;
  bank.Publish({v});
  std::vector<float> out(2 * 9600);
  bank.Render(out.data(), 9600);
  std::vector<float> left = Channel(out, 2, 0);
  EXPECT_NEAR(ToneAmplitude(left, 1500, 48000), 0.5, 0.03);
  EXPECT_LT(ToneAmplitude(left, 1000, 48000), 0.02);

  // Out-of-range pitches reaching the device are clamped, not played backwards or stalled.
  v.pitch = 100;
  bank.Publish({v});
  bank.Render(out.data(), 9600);  // the glide block
  bank.Render(out.data(), 9600);
  left = Channel(out, 2, 0);
  const double top = 1000 * AudioSource::kMaxPitch;
  EXPECT_NEAR(ToneAmplitude(left, top, 48000), 0.5, 0.03);
}

TEST_F(PlaybackTest, ClipsPlayedAtAPointJoinOrTakeOverInsteadOfPilingUp) {
  ASSERT_TRUE(
      Load(std::string(kMixerObject) + "," +
           SourceObject("Coin", R"("clip": {"asset": "audio/coin.wav"}, "playOnStart": false)")))
      << h->lastError();
  h->Step(1);
  const auto& clip = Get<AudioSource>("Coin")->clip;
  AudioSource* first = PlayClipAtPoint(h->world(), clip, Vec3(0, 0, 0), 0.5f);
  ASSERT_NE(first, nullptr);
  // The same frame: the same sound, at the louder volume.
  EXPECT_EQ(PlayClipAtPoint(h->world(), clip, Vec3(1, 0, 0), 0.8f), first);
  EXPECT_EQ(first->volume, 0.8f);
  h->StepSeconds(0.1f);
  // Later: a sound of its own, and the first falls silent.
  AudioSource* second = PlayClipAtPoint(h->world(), clip, Vec3(0, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(first->volume, 0.0f);
  EXPECT_TRUE(first->playing());  // ends silently with its clip
  // Point sounds play at full level within the mixer's pointMinDistance (10 in the game's mixer).
  EXPECT_EQ(second->minDistance, mixer().pointMinDistance);
  EXPECT_EQ(mixer().pointMinDistance, 10.0f);
}

TEST_F(PlaybackTest, NearSourcesNarrowTowardsTheCentre) {
  ASSERT_TRUE(Load(
      R"({"name": "Ears", "components": [{"type": "AudioListener"}]},)" +
      SourceObject(
          "Near",
          R"("clip": {"asset": "audio/engine_loop.wav"}, "loop": true, "spatialBlend": 1, "minDistance": 4)",
          "[1, 0, 0]")))
      << h->lastError();
  h->Step(2);
  float l = 0, r = 0;
  ASSERT_TRUE(audio().VoiceGains(*Get<AudioSource>("Near"), l, r));
  EXPECT_NEAR(r, 1.0f, 1e-4f);
  EXPECT_NEAR(l, 0.75f, 1e-4f);  // a quarter of the way to a hard right pan
}

TEST_F(PlaybackTest, StartListenerHearsOfEveryVoiceOnce) {
  std::vector<std::pair<std::string, bool>> heard;
  audio().SetStartListener([&](const AudioSystem::VoiceStart& v) {
    heard.emplace_back(v.clip->path(), v.loop);
    EXPECT_EQ(v.outputFrame, -1);  // no device in this test
  });
  ASSERT_TRUE(Load(
      SourceObject("Engine", R"("clip": {"asset": "audio/engine_loop.wav"}, "loop": true)") + "," +
      SourceObject("Coin", R"("clip": {"asset": "audio/coin.wav"}, "playOnStart": false)")))
      << h->lastError();
  h->Step(3);
  Get<AudioSource>("Coin")->PlayOneShot(Get<AudioSource>("Coin")->clip);
  h->Step(3);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], std::make_pair(std::string("audio/engine_loop.wav"), true));
  EXPECT_EQ(heard[1], std::make_pair(std::string("audio/coin.wav"), false));
}

}  // namespace
}  // namespace tinwing::audiotest
