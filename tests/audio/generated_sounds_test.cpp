// The sounds tools/soundgen makes, as the build leaves them: centred on zero, below full scale,
// free of energy where their synthesis must not put any, and loops that join without a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "audio_fixture.h"
#include "engine/backends/ffmpeg/audio_file_decoder.h"
#include "signal_util.h"

namespace tinwing::audiotest {
namespace {

AudioClip Decode(const std::string& name) {
  AudioClip clip;
  std::string error;
  EXPECT_TRUE(DecodeAudioFile(std::string(TINWING_GENERATED_DIR) + "/audio/" + name, clip, error))
      << name << ": " << error;
  return clip;
}

struct Made {
  const char* file;
  bool loop;
  // Highest frequency the sound may hold energy at (beyond -60 dBFS): the engine hum stays low,
  // the bright tones stop below where a naive square or saw would fold over.
  double ceilingHz;
};
const Made kMade[] = {
    {"coin.wav", false, 17000},  {"battery.wav", false, 17000},   {"powerup.wav", false, 17000},
    {"crash.wav", false, 24000}, {"engine_loop.wav", true, 4000}, {"car_pass.wav", false, 17000},
    {"click.wav", false, 24000}, {"music_loop.wav", true, 17000},
};

TEST(GeneratedSounds, NoDcOffsetNoClippingAndNothingAboveTheirBand) {
  for (const Made& m : kMade) {
    SCOPED_TRACE(m.file);
    AudioClip clip = Decode(m.file);
    ASSERT_FALSE(clip.samples.empty());
    ASSERT_EQ(clip.sampleRate, 48000);  // made at the device's rate: no resampling on load
    for (int c = 0; c < clip.channels; ++c) {
      std::vector<float> x = Channel(clip.samples, clip.channels, c);
      double sum = 0, peak = 0;
      for (float v : x) {
        sum += v;
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
      }
      EXPECT_LT(std::fabs(sum / static_cast<double>(x.size())), 0.001) << "DC offset";
      EXPECT_LT(peak, 0.95) << "too close to full scale";
      EXPECT_GT(peak, 0.1) << "nearly silent";
      if (m.ceilingHz < 24000) {
        EXPECT_LT(BandPowerDb(x, clip.sampleRate, m.ceilingHz, 24000), -60)
            << "energy above " << m.ceilingHz << " Hz";
      }
    }
  }
}

TEST(GeneratedSounds, LoopsJoinWithoutAStep) {
  for (const Made& m : kMade) {
    if (!m.loop) continue;
    SCOPED_TRACE(m.file);
    AudioClip clip = Decode(m.file);
    for (int c = 0; c < clip.channels; ++c) {
      std::vector<float> x = Channel(clip.samples, clip.channels, c);
      ASSERT_GT(x.size(), 2u);
      // The step across the wrap, from the last sample to the first, is no larger than the
      // steps the sound takes anyway.
      std::vector<float> steps;
      for (std::size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
      std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
      const float typical = steps[steps.size() * 99 / 100];
      EXPECT_LE(std::fabs(x.front() - x.back()), typical + 1e-4f);
    }
  }
}

// The default mix: the city run's music source against an airplane's engine source, each at the
// volume its content gives it, the engine at cruise and on nitro (its level rises by up to 1.41).
TEST(GeneratedSounds, EngineHumStaysBelowTheMusicAtDefaultLevels) {
  auto rms = [](const AudioClip& c) {
    double sum = 0;
    for (float v : c.samples) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(c.samples.size()));
  };
  auto sourceVolume = [](const std::string& file, const std::string& clip) {
    std::ifstream in(std::string(TINWING_CONTENT_DIR) + "/" + file);
    nlohmann::json doc = nlohmann::json::parse(in);
    double volume = -1;
    auto visit = [&](auto&& self, const nlohmann::json& j) -> void {
      if (j.is_object()) {
        if (j.value("type", "") == "AudioSource" &&
            j["fields"]["clip"].value("asset", "") == "audio/" + clip)
          volume = j["fields"].value("volume", 1.0);
        for (const auto& [key, value] : j.items()) self(self, value);
      } else if (j.is_array()) {
        for (const auto& value : j) self(self, value);
      }
    };
    visit(visit, doc);
    return volume;
  };
  const double musicVolume = sourceVolume("scenes/S3_CityToy.json", "music_loop.ogg");
  const double engineVolume = sourceVolume("templates/airplane_sparrow.json", "engine_loop.wav");
  ASSERT_GT(musicVolume, 0);
  ASSERT_GT(engineVolume, 0);
  const double music = rms(Decode("music_loop.wav")) * musicVolume;
  const double engine = rms(Decode("engine_loop.wav")) * engineVolume;
  EXPECT_LT(20 * std::log10(engine / music), -6) << "at cruise";
  EXPECT_LT(20 * std::log10(engine * std::sqrt(2.0) / music), -3) << "on nitro";
}

}  // namespace
}  // namespace tinwing::audiotest
