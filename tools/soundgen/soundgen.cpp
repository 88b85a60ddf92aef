// soundgen: synthesises the game's sound effects and music loop from code, so no recorded audio
// has to live in the repository. Writes 16-bit PCM WAV files at 48 kHz (the rate the game's
// sound device runs at) and, through FFmpeg's Vorbis encoder, an OGG copy of the music loop.
//
//   soundgen OUTPUT_DIR
//
// Every sound is deterministic (fixed noise seed), so rebuilding gives identical files. Every
// sound leaves with no DC offset and a peak below full scale. Bright tones (square, saw) are
// built by adding their harmonics up to a ceiling instead of from the sharp waveform, which
// would fold its harmonics above half the sample rate back down as inharmonic aliases.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

constexpr int kRate = 48000;
constexpr double kTau = 6.283185307179586;
// Highest partial of any bright tone; comfortably below half the sample rate.
constexpr double kToneCeilingHz = 16000;
// The engine hum stays below this, so that it sits under the effects and music.
constexpr double kEngineCeilingHz = 3600;

struct Sound {
  int channels = 1;
  bool loop = false;
  std::vector<float> samples;  // interleaved
  std::size_t frames() const { return samples.size() / channels; }
};

Sound Silence(double seconds, int channels = 1) {
  Sound s;
  s.channels = channels;
  s.samples.assign(static_cast<std::size_t>(seconds * kRate) * channels, 0.0f);
  return s;
}

// A small fixed-seed generator for noise.
struct Noise {
  uint32_t state = 0x1234567u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// Noise darkened by a few one-pole low-pass stages (`a` near 1: bright, near 0: dark), so that
// it, too, stays well below half the sample rate.
struct DarkNoise {
  Noise noise;
  double a;
  double stage[3] = {0, 0, 0};
  explicit DarkNoise(double a) : a(a) {}
  double Next() {
    double x = noise.Next();
    for (double& y : stage) x = y += a * (x - y);
    return x;
  }
};

enum class Wave { Sine, Square, Saw };

// One sample of a band-limited wave at `phase` (radians) for a fundamental of `hz`: the sum of
// its harmonics below `ceilingHz`. Square: odd harmonics at 1/k; saw: all harmonics at 1/k.
// Scaled so the wave's peak stays near 1. Harmonics fade out over the top quarter below the
// ceiling, so that in a sweep they leave gradually instead of switching off with a click.
double BandLimited(Wave wave, double phase, double hz, double ceilingHz = kToneCeilingHz) {
  if (wave == Wave::Sine || hz <= 0) return std::sin(phase);
  const int stride = wave == Wave::Square ? 2 : 1;
  const double fadeFrom = 0.75 * ceilingHz;
  double sum = 0;
  for (int k = 1; k * hz < ceilingHz || k == 1; k += stride) {
    const double f = k * hz;
    const double w =
        f <= fadeFrom
            ? 1.0
            : 0.5 + 0.5 * std::cos(3.14159265358979 * (f - fadeFrom) / (ceilingHz - fadeFrom));
    sum += w * std::sin(k * phase) / k;
  }
  return wave == Wave::Square ? sum * 4 / 3.14159265358979 * 0.9 : sum * 2 / 3.14159265358979;
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a tone with an attack/decay envelope at `start` seconds.
void AddTone(Sound& s, double start, double seconds, double hz, double level,
             Wave wave = Wave::Sine, double pan = 0) {
  std::size_t first = static_cast<std::size_t>(start * kRate);
  std::size_t count = static_cast<std::size_t>(seconds * kRate);
  double phase = 0;
  for (std::size_t i = 0; i < count && first + i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = std::min(1.0, t / 0.005);
    double env = attack * std::exp(-4.0 * t / seconds) * (1.0 - static_cast<double>(i) / count);
    double v = BandLimited(wave, phase, hz) * (wave == Wave::Sine ? 1.0 : 0.5);
    phase += kTau * hz / kRate;
    float x = static_cast<float>(v * env * level);
    if (s.channels == 1) {
      s.samples[first + i] += x;
    } else {
      s.samples[(first + i) * 2] += x * static_cast<float>(std::min(1.0, 1.0 - pan));
      s.samples[(first + i) * 2 + 1] += x * static_cast<float>(std::min(1.0, 1.0 + pan));
    }
  }
}

// A sustained, mellow chord tone (odd harmonics falling as 1/k^2, like a triangle) that swells
// in and fades out within its `seconds`, slightly wider in stereo than the arpeggio.
void AddPad(Sound& s, double start, double seconds, double hz, double level) {
  std::size_t first = static_cast<std::size_t>(start * kRate);
  std::size_t count = static_cast<std::size_t>(seconds * kRate);
  for (std::size_t i = 0; i < count && first + i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min({1.0, t / 0.15, (seconds - t) / 0.3});
    double v = 0;
    for (int k = 1; k * hz < 6000; k += 2) v += std::sin(kTau * k * hz * t) / (k * k);
    double x = level * env * v;
    double wobble = 0.15 * std::sin(kTau * 0.5 * t);  // a slow drift across the stereo field
    s.samples[(first + i) * 2] += static_cast<float>(x * (1 - wobble));
    s.samples[(first + i) * 2 + 1] += static_cast<float>(x * (1 + wobble));
  }
}

Sound Coin() {
  // Two quick chimes, B6 then E7 (with a faint octave above for sparkle). Each rings at nearly
  // full level at first, so the chime is heard at once over the music.
  Sound s = Silence(0.35);
  auto chime = [&](double start, double end, double hz, double level, double decay) {
    for (std::size_t i = static_cast<std::size_t>(start * kRate);
         i < static_cast<std::size_t>(end * kRate) && i < s.frames(); ++i) {
      double t = static_cast<double>(i) / kRate - start;
      double env = std::min({1.0, t / 0.003, (end - start - t) / 0.01}) * std::exp(-decay * t);
      s.samples[i] += static_cast<float>(level * env * std::sin(kTau * hz * t));
    }
  };
  chime(0.0, 0.09, NoteHz(95), 0.5, 6);
  chime(0.08, 0.35, NoteHz(100), 0.5, 9);
  chime(0.08, 0.35, NoteHz(112), 0.06, 12);
  return s;
}

Sound Battery() {
  Sound s = Silence(0.45);
  double phase = 0;
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double hz = 600 + 900 * t / 0.45;
    phase += kTau * hz / kRate;
    double env = std::min(1.0, t / 0.005) * (1.0 - t / 0.45) * (0.6 + 0.4 * std::exp(-6.0 * t));
    s.samples[i] = static_cast<float>(0.35 * BandLimited(Wave::Square, phase, hz) * env);
  }
  return s;
}

Sound PowerUp() {
  Sound s = Silence(0.7);
  // A rising arpeggio of bright (band-limited square) notes that barely overlap, each at nearly
  // full level from its start, the last one ringing on.
  const int notes[] = {84, 88, 91, 96};
  for (int n = 0; n < 4; ++n) {
    const double start = n * 0.09, length = n == 3 ? 0.25 : 0.1, hz = NoteHz(notes[n]);
    double phase = 0;
    for (std::size_t i = static_cast<std::size_t>(start * kRate);
         i < static_cast<std::size_t>((start + length) * kRate) && i < s.frames(); ++i) {
      double t = static_cast<double>(i) / kRate - start;
      double env = std::min({1.0, t / 0.003, (length - t) / 0.015}) * std::exp(-4.0 * t);
      s.samples[i] += static_cast<float>(0.5 * env * BandLimited(Wave::Square, phase, hz));
      phase += kTau * hz / kRate;
    }
  }
  return s;
}

Sound Crash() {
  Sound s = Silence(1.2);
  Noise n;
  double low = 0;
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double cutoff = 0.05 + 0.4 * std::exp(-3.0 * t);  // darker as it fades
    low += cutoff * (n.Next() - low);
    double env = std::exp(-3.5 * t) * std::min(1.0, t / 0.002);
    double thump = std::sin(kTau * (60 - 30 * t) * t) * std::exp(-8.0 * t);
    s.samples[i] = static_cast<float>(0.8 * env * low * 2.0 + 0.5 * thump);
  }
  return s;
}

// A toy propeller's hum: the buzz of the blades passing (a 120 Hz fundamental with falling
// harmonics and a soft resonance near 700 Hz), the thin whine of the little motor, and the
// flutter of the blades' air. Everything is a sum of sines, so nothing rises above
// kEngineCeilingHz, and every frequency completes whole cycles in the loop's two seconds
// (multiples of 0.5 Hz), so the loop joins without a step.
Sound EngineLoop() {
  Sound s = Silence(2.0);
  s.loop = true;
  constexpr double buzzHz = 120.0;
  constexpr double whineHz = 1020.0;
  constexpr double flutterHz = 15.0;
  const int harmonics = static_cast<int>(kEngineCeilingHz / buzzHz);
  std::vector<double> weight(harmonics + 1, 0.0);
  for (int k = 1; k <= harmonics; ++k) {
    double f = k * buzzHz;
    double resonance = 1.0 + 1.5 * std::exp(-std::pow((f - 700.0) / 250.0, 2));
    // Rolls off towards the ceiling so the top partial is already quiet.
    double taper = 0.5 + 0.5 * std::cos(3.14159265358979 * f / (kEngineCeilingHz + buzzHz));
    weight[k] = resonance * taper / std::pow(k, 1.1);
  }
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double buzz = 0;
    for (int k = 1; k <= harmonics; ++k) buzz += weight[k] * std::sin(kTau * k * buzzHz * t + k);
    double flutter = 1.0 + 0.18 * std::sin(kTau * flutterHz * t);
    double whine = 0.06 * std::sin(kTau * whineHz * t) + 0.03 * std::sin(kTau * 2 * whineHz * t);
    s.samples[i] = static_cast<float>(0.3 * buzz * flutter + whine);
  }
  return s;
}

// A car passing by: the tone falls as it goes past (Doppler), loudest in the middle.
Sound CarPass() {
  Sound s = Silence(1.6);
  DarkNoise n(0.08);
  double phase = 0;
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = (t - 0.8) / 0.35;
    double hz = 140 * (1.0 - 0.18 * std::tanh(x));
    phase += kTau * hz / kRate;
    double env = 1.0 / (1.0 + x * x);
    s.samples[i] =
        static_cast<float>(env * (0.35 * BandLimited(Wave::Saw, phase, hz, 6000) + 1.5 * n.Next()));
  }
  return s;
}

Sound Click() {
  Sound s = Silence(0.06);
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s.samples[i] = static_cast<float>(0.6 * std::sin(kTau * 1800 * t) * std::exp(-80.0 * t));
  }
  return s;
}

// Sixteen seconds at 120 beats per minute: eight bars of C, A minor, F, G, twice, with bass, a
// soft chord pad, an arpeggio and a light beat. The pad and the arpeggio carry the level, the
// bass and the beat stay moderate, so the loop is full without sharp peaks. Notes end before the
// loop point so the loop joins cleanly.
Sound MusicLoop() {
  constexpr double beat = 0.5;
  Sound s = Silence(16.0, 2);
  s.loop = true;
  const int roots[] = {48, 45, 41, 43};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  DarkNoise n(0.45);
  for (int bar = 0; bar < 8; ++bar) {
    int c = bar % 4;
    double barStart = bar * 4 * beat;
    for (int b = 0; b < 4; ++b)
      AddTone(s, barStart + b * beat, beat * 0.9, NoteHz(roots[c]), 0.16, Wave::Saw, 0);
    for (int note : chords[c]) AddPad(s, barStart, 4 * beat, NoteHz(note), 0.07);
    for (int step = 0; step < 8; ++step) {
      int note = chords[c][step % 3] + (step >= 6 ? 12 : 0);
      double pan = step % 2 == 0 ? -0.4 : 0.4;
      AddTone(s, barStart + step * beat / 2, beat * 0.45, NoteHz(note + 12), 0.22, Wave::Square,
              pan);
    }
    // Beat: a low thump on 1 and 3, a noise tick on 2 and 4.
    for (int b = 0; b < 4; ++b) {
      std::size_t first = static_cast<std::size_t>((barStart + b * beat) * kRate);
      for (std::size_t i = 0; i < static_cast<std::size_t>(0.15 * kRate); ++i) {
        double t = static_cast<double>(i) / kRate;
        float v = b % 2 == 0 ? static_cast<float>(0.18 * std::sin(kTau * (90 - 200 * t) * t) *
                                                  std::exp(-25.0 * t))
                             : static_cast<float>(0.2 * n.Next() * std::exp(-60.0 * t));
        s.samples[(first + i) * 2] += v;
        s.samples[(first + i) * 2 + 1] += v;
      }
    }
  }
  return s;
}

// Removes the mean of each channel. A loop repeats, so a constant shift keeps it continuous
// across the join. A one-shot starts and ends in silence, so its mean is taken out under a
// raised-cosine window instead, which is zero at both ends and adds no step.
void RemoveDc(Sound& s) {
  const std::size_t n = s.frames();
  if (n < 2) return;
  for (int c = 0; c < s.channels; ++c) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += s.samples[i * s.channels + c];
    const double mean = sum / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
      // The window's mean is 1/2, so twice the mean under it removes exactly the mean.
      double w = s.loop ? 1.0 : 1.0 - std::cos(kTau * static_cast<double>(i) / (n - 1));
      s.samples[i * s.channels + c] -= static_cast<float>(mean * w);
    }
  }
}

void Normalise(Sound& s, float peakTarget) {
  float peak = 0;
  for (float v : s.samples) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : s.samples) v *= peakTarget / peak;
}

bool WriteWav(const std::string& path, const Sound& s) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(s.channels));
  u32(kRate);
  u32(kRate * s.channels * 2);
  u16(static_cast<uint16_t>(s.channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float v : s.samples) {
    int q = static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return std::fclose(f) == 0;
}

// Encodes `s` as Ogg Vorbis. False with a message when the encoder is missing or fails.
bool WriteOgg(const std::string& path, const Sound& s, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_VORBIS);
  if (!codec) {
    error = "no Vorbis encoder in this FFmpeg";
    return false;
  }
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "ogg", path.c_str()) < 0 || !fmt) {
    error = "no ogg muxer";
    return false;
  }
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  bool ok = false;
  do {
    ctx->sample_rate = kRate;
    av_channel_layout_default(&ctx->ch_layout, s.channels);
    ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = 128000;
    ctx->time_base = AVRational{1, kRate};
    if (ctx->sample_fmt != AV_SAMPLE_FMT_FLTP) {
      error = "encoder wants an unexpected sample format";
      break;
    }
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      error = "cannot open the Vorbis encoder";
      break;
    }
    avcodec_parameters_from_context(st->codecpar, ctx);
    st->time_base = ctx->time_base;
    if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
      error = "cannot write " + path;
      break;
    }
    if (avformat_write_header(fmt, nullptr) < 0) {
      error = "cannot write the ogg header";
      break;
    }
    int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1024;
    auto drain = [&]() {
      while (avcodec_receive_packet(ctx, pkt) == 0) {
        av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
        pkt->stream_index = st->index;
        av_interleaved_write_frame(fmt, pkt);
      }
    };
    std::size_t total = s.frames();
    for (std::size_t pos = 0; pos < total; pos += frameSize) {
      int n = static_cast<int>(std::min<std::size_t>(frameSize, total - pos));
      frame->nb_samples = n;
      frame->format = ctx->sample_fmt;
      av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
      frame->sample_rate = kRate;
      if (av_frame_get_buffer(frame, 0) < 0) {
        error = "out of memory";
        break;
      }
      for (int c = 0; c < s.channels; ++c) {
        float* dst = reinterpret_cast<float*>(frame->data[c]);
        for (int i = 0; i < n; ++i) dst[i] = s.samples[(pos + i) * s.channels + c];
      }
      frame->pts = static_cast<int64_t>(pos);
      avcodec_send_frame(ctx, frame);
      av_frame_unref(frame);
      drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_write_trailer(fmt);
    ok = error.empty();
  } while (false);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  if (fmt && fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen OUTPUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  // Peaks: the effects near full scale (they must stand out), the beds lower. The game's
  // mixer and source volumes set the final balance.
  struct Entry {
    const char* name;
    Sound (*make)();
    float peak;
  };
  const Entry entries[] = {
      {"coin.wav", Coin, 0.42f},
      {"battery.wav", Battery, 0.35f},
      {"powerup.wav", PowerUp, 0.37f},
      {"crash.wav", Crash, 0.6f},
      {"engine_loop.wav", EngineLoop, 0.5f},
      {"car_pass.wav", CarPass, 0.4f},
      {"click.wav", Click, 0.6f},
      {"music_loop.wav", MusicLoop, 0.5f},
  };
  Sound music;
  for (const Entry& e : entries) {
    Sound s = e.make();
    RemoveDc(s);
    Normalise(s, e.peak);
    if (!WriteWav(dir + "/" + e.name, s)) {
      std::fprintf(stderr, "soundgen: cannot write %s/%s\n", dir.c_str(), e.name);
      return 1;
    }
    if (e.make == MusicLoop) music = std::move(s);
  }
  std::string error;
  if (!WriteOgg(dir + "/music_loop.ogg", music, error)) {
    std::fprintf(stderr, "soundgen: music_loop.ogg: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
