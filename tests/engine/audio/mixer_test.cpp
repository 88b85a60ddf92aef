// The mixer: levels to gains, exposed levels, snapshots and their transitions, the mixer file.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_fixture.h"
#include "engine/audio/mixer_file.h"

namespace tinwing::audiotest {
namespace {

// Checks decibel conversion on its own, then a live mixer loaded through a scene object, then the
// mixer file reader on bad text. The live tests change snapshots or exposed levels and read the
// resulting group gains back, often against DecibelsToGain. Each test gets its own fixture and
// harness, so no level or snapshot carries over to the next.
TEST(DecibelsTest, LevelsMapToGains) {
  struct Case {
    float db;
    float gain;
    float tolerance;
  };
  // Gain is 10^(dB/20), so -20 dB gives 0.1. A tolerance of 0 demands the exact value, and a NaN
  // result would fail its row, since NaN is never near anything.
  const Case cases[] = {
      {0, 1, 0},   {-6, 0.501f, 0.001f}, {-20, 0.1f, 1e-6f}, {6, 1.995f, 0.001f},
      {-80, 0, 0}, {-120, 0, 0},         {NAN, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(DecibelsToGain(c.db), c.gain, c.tolerance) << c.db << " dB";
  EXPECT_EQ(DecibelsToGain(-80), 0.0f);  // exactly silent, not merely quiet
  EXPECT_NEAR(GainToDecibels(0.5f), -6.02f, 0.01f);
  // The logarithm of zero is minus infinity, so the finite floor has to come back instead.
  EXPECT_EQ(GainToDecibels(0), kSilentDecibels);
}

class MixerTest : public AudioFixture {
 protected:
  // A fatal failure here skips the test body, which is why the tests use the "Mixer" object
  // without a null check.
  void SetUp() override { ASSERT_TRUE(Load(kMixerObject)) << h->lastError(); }
  float Gain(const char* group) { return mixer().GroupGain(group); }
};

TEST_F(MixerTest, FieldsNamingOneFileShareOneMixer) {
  MixerUser* u = Get<MixerUser>("Mixer");
  // This compares pointers, not contents: a transition started through either snapshot must show
  // in the gains read through mixer().
  EXPECT_EQ(u->paused.mixer, u->mixer);
  EXPECT_EQ(u->unpaused.mixer, u->mixer);
  EXPECT_EQ(mixer().currentSnapshot(), "Unpaused");
  EXPECT_EQ(mixer().defaultGroup, "effects");
}

TEST_F(MixerTest, SnapshotSwitchWithNoTransitionChangesGainsAtOnce) {
  MixerUser* u = Get<MixerUser>("Mixer");
  EXPECT_EQ(Gain("music"), 1.0f);
  EXPECT_EQ(Gain("effects"), 1.0f);

  // No frame is stepped after a zero-length transition, so the new gains must already be in place
  // when it returns.
  ASSERT_TRUE(u->paused.TransitionTo(0));
  EXPECT_TRUE(u->paused.current());
  EXPECT_NEAR(Gain("music"), DecibelsToGain(-12), 1e-6f);  // ducked
  EXPECT_EQ(Gain("effects"), 0.0f);                        // muted
  EXPECT_EQ(Gain("master"), 1.0f);

  ASSERT_TRUE(u->unpaused.TransitionTo(0));
  EXPECT_EQ(Gain("music"), 1.0f);
  EXPECT_EQ(Gain("effects"), 1.0f);
}

TEST_F(MixerTest, TransitionRunsOnRealTimeEvenWhilePaused) {
  h->world().time().SetTimeScale(0);
  ASSERT_TRUE(mixer().TransitionTo("Paused", 1.0f));
  // The target becomes the current snapshot when the transition starts, not when it ends.
  EXPECT_EQ(mixer().currentSnapshot(), "Paused");
  // Ten steps of 0.05 s cover half of the 1 s transition. One step moves music by 0.6 dB, so the
  // 0.7 tolerance below allows being one step off.
  h->StepSeconds(0.5f, 0.05f);
  // Half way in decibels: -6 of -12 for music, -40 of -80 for effects.
  EXPECT_NEAR(mixer().GroupSnapshotDb(mixer().FindGroup("music")), -6.0f, 0.7f);
  EXPECT_GT(Gain("effects"), 0.0f);
  // The total is now 1.1 s, past the end of the transition, so the levels must have landed
  // exactly.
  h->StepSeconds(0.6f, 0.05f);
  EXPECT_FALSE(mixer().transitioning());
  EXPECT_NEAR(Gain("music"), DecibelsToGain(-12), 1e-6f);
  EXPECT_EQ(Gain("effects"), 0.0f);
}

TEST_F(MixerTest, ExposedLevelsSetGroupGainsAndCombineWithSnapshot) {
  ASSERT_TRUE(mixer().SetFloat("MusicVol", -6));
  float v = 0;
  ASSERT_TRUE(mixer().GetFloat("MusicVol", v));
  EXPECT_EQ(v, -6.0f);
  EXPECT_NEAR(Gain("music"), 0.501f, 0.001f);
  EXPECT_EQ(Gain("effects"), 1.0f);  // the other channel is untouched

  mixer().TransitionTo("Paused", 0);
  // Decibels add, so gains multiply: -6 and -12 make -18 dB, a gain of about 0.126.
  EXPECT_NEAR(Gain("music"), 0.501f * DecibelsToGain(-12), 1e-4f);

  ASSERT_TRUE(mixer().SetFloat("SfxVol", -80));
  mixer().TransitionTo("Unpaused", 0);
  EXPECT_EQ(Gain("effects"), 0.0f);  // the switched-off channel stays silent after unpausing

  ASSERT_TRUE(mixer().SetFloat("MusicVol", -500));  // clamped to silence
  ASSERT_TRUE(mixer().GetFloat("MusicVol", v));
  EXPECT_EQ(v, kSilentDecibels);
}

TEST_F(MixerTest, UnknownLevelOrSnapshotChangesNothing) {
  // The -10 is a marker: the refused calls below must leave it as it is.
  mixer().SetFloat("MusicVol", -10);
  EXPECT_FALSE(mixer().SetFloat("MasterVol", -30));
  EXPECT_FALSE(mixer().SetFloat("musicvol", -30));  // names are exact
  EXPECT_FALSE(mixer().SetFloat("MusicVol", NAN));
  // A failed read must not write to its output, which 123 would reveal.
  float v = 123;
  EXPECT_FALSE(mixer().GetFloat("Nope", v));
  EXPECT_EQ(v, 123.0f);
  ASSERT_TRUE(mixer().GetFloat("MusicVol", v));
  EXPECT_EQ(v, -10.0f);
  EXPECT_FALSE(mixer().TransitionTo("Underwater", 0));
  EXPECT_EQ(mixer().currentSnapshot(), "Unpaused");
  EXPECT_NEAR(Gain("music"), DecibelsToGain(-10), 1e-6f);
  EXPECT_EQ(Gain("effects"), 1.0f);

  // A snapshot with no mixer assigned must report failure rather than follow an empty pointer.
  MixerSnapshot unset;
  EXPECT_FALSE(unset.TransitionTo(0));
}

TEST(MixerFileTest, BrokenFilesAreRefusedWithThePlace) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Expected texts are fragments of the message. Paths count from zero, so /groups/1 is the second
  // group. The first text has 30 characters, so column 31 is just past its end; 1e309 is too large
  // for a double.
  const Case cases[] = {
      {"{\"groups\": [{\"name\": \"master\"}", "line 1, column 31"},
      {R"({"groups": [{"name": "master", "level": 1e309}]})", "not valid JSON: "},
      {"[]", "/: expected an object"},
      {"{}", "/groups: expected an array"},
      {R"({"groups": []})", "/groups: expected at least one group"},
      {R"({"groups": [{"name": "master"}, {"name": "x", "parent": "nowhere"}]})",
       "/groups/1: group \"x\": unknown parent"},
      {R"({"groups": [{"name": "master"}, {"name": "other"}]})",
       "/groups/1: group \"other\" has no parent"},
      {R"({"groups": [{"name": "master"}, {"name": "master", "parent": "master"}]})",
       "defined twice"},
      {R"({"groups": [{"name": "master", "level": "loud"}]})",
       "/groups/0/level: expected a level in decibels"},
      {R"({"groups": [{"name": "master"}], "parameters": [{"name": "V", "group": "music"}]})",
       "/parameters/0: level \"V\": unknown group"},
      {R"({"groups": [{"name": "master"}], "snapshots": [{"name": "S", "levels": {"music": -3}}]})",
       "/snapshots/0: snapshot \"S\": unknown group"},
      {R"({"groups": [{"name": "master"}], "snapshots": [{"name": "S"}], "startSnapshot": "T"})",
       "/startSnapshot"},
      {R"({"groups": [{"name": "master"}], "defaultGroup": "sfx"})", "/defaultGroup"},
      {R"({"groups": [{"name": "master"}], "pointMinDistance": 0})", "/pointMinDistance"},
      {R"({"groups": [{"name": "master"}], "pointMinDistance": "far"})", "/pointMinDistance"},
  };
  for (const Case& c : cases) {
    // A fresh mixer and message per case keep one case's leftovers from satisfying the next.
    AudioMixer m;
    std::string error;
    EXPECT_FALSE(ReadMixerFile(c.text, m, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(MixerFileTest, DeepNestingIsRefusedWithoutCrashing) {
  // Parsing that recurses once per bracket could exhaust the stack at this depth and end the whole
  // test run. The first text is never closed; the second is well-formed JSON, and both must fail
  // with a message.
  const std::string open(100000, '['), close(100000, ']');
  for (const std::string& text : {open, open + close}) {
    AudioMixer m;
    std::string error;
    EXPECT_FALSE(ReadMixerFile(text, m, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tinwing::audiotest
