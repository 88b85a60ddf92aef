// Sound and video costs: decoding one 1280x720 H.264 frame to RGBA, and mixing one 10 ms device
// block of 16 voices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/voice_bank.h"
#include "engine/backends/ffmpeg/video_decoder.h"

namespace tinwing {
namespace {

const std::string kGenerated = TINWING_GENERATED_DIR;

void BM_DecodeFrame1280x720(benchmark::State& state) {
  std::string error;
  std::unique_ptr<VideoDecoder> decoder =
      VideoDecoder::Open(kGenerated + "/video/splash.mp4", error);
  if (!decoder) {
    state.SkipWithError(("cannot open the splash clip: " + error).c_str());
    return;
  }
  std::vector<uint8_t> pixels;
  int64_t index = 0;
  for (auto _ : state) {
    if (!decoder->DecodeNow(pixels, index)) {
      // End of the clip: start over outside the measured time.
      state.PauseTiming();
      decoder->Rewind();
      state.ResumeTiming();
      decoder->DecodeNow(pixels, index);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["width"] = decoder->info().width;
  state.counters["height"] = decoder->info().height;
}
BENCHMARK(BM_DecodeFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_MixBlock10ms(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  constexpr int kRate = 48000;
  constexpr int kBlock = kRate / 100;
  VoiceBank bank(kRate);
  std::vector<PublishedVoice> published;
  for (int i = 0; i < voices; ++i) {
    // Mono and stereo clips at 44.1 kHz, so every voice resamples, with gains and pitch varied.
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 44100;
    clip->channels = 1 + i % 2;
    clip->samples.resize(static_cast<std::size_t>(44100 * 2) * clip->channels);
    for (std::size_t s = 0; s < clip->samples.size(); ++s)
      clip->samples[s] = 0.1f * std::sin(0.01f * (i + 1) * s);
    PublishedVoice v;
    v.id = static_cast<uint64_t>(i + 1);
    v.clip = clip;
    v.loop = true;
    v.pitch = 1.0f + 0.01f * i;
    v.gainLeft = 0.3f + 0.02f * i;
    v.gainRight = 0.5f;
    published.push_back(v);
  }
  bank.Publish(published);
  std::vector<float> out(2 * kBlock);
  int frame = 0;
  for (auto _ : state) {
    // Gains change every block, as they do when sources move.
    if (++frame % 2 == 0) {
      for (PublishedVoice& v : published) v.gainLeft = 1.0f - v.gainLeft;
      bank.Publish(published);
    }
    bank.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = voices;
}
BENCHMARK(BM_MixBlock10ms)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tinwing

BENCHMARK_MAIN();
