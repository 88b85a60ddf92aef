// Mixer files: the input is the text of a mixer description, read into an empty mixer; when it
// reads, every snapshot is faded to and every group's gain read, as the audio system does.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/mixer_file.h"
#include "fuzz_engine.h"
#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tinwing::AudioMixer;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  AudioMixer mixer;
  std::string error;
  if (!tinwing::ReadMixerFile(text, mixer, error)) {
    if (error.empty()) {
      std::fprintf(stderr, "a mixer file failed with no message\n");
      std::abort();
    }
    tinwing::fuzz::ReportRefusal(error);
    return 0;
  }
  auto readGains = [&mixer] {
    for (std::size_t g = 0; g < mixer.groups().size(); ++g) {
      const float gain = mixer.GroupGain(static_cast<int>(g));
      if (std::isnan(gain) || gain < 0) {
        std::fprintf(stderr, "group %zu has gain %f\n", g, static_cast<double>(gain));
        std::abort();
      }
    }
  };
  readGains();
  for (const AudioMixer::Snapshot& s : mixer.snapshots()) {
    mixer.TransitionTo(s.name, 0.5f);
    mixer.Advance(0.25f);
    readGains();
    mixer.Advance(1.0f);
    readGains();
  }
  for (const AudioMixer::Parameter& p : mixer.parameters()) {
    mixer.SetFloat(p.name, -20.0f);
    float db = 0;
    if (!mixer.GetFloat(p.name, db)) {
      std::fprintf(stderr, "parameter %s cannot be read back\n", p.name.c_str());
      std::abort();
    }
  }
  readGains();
  return 0;
}
