// soundgen: synthesises the game's sound effects and music loop from code, so no recorded audio
// has to live in the repository. Writes 16-bit PCM WAV files (44.1 kHz) and, through FFmpeg's
// Vorbis encoder, an OGG copy of the music loop.
//
//   soundgen OUTPUT_DIR
//
// Every sound is deterministic (fixed noise seed), so rebuilding gives identical files.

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

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

struct Sound {
  int channels = 1;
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

double Square(double phase) { return std::sin(phase) >= 0 ? 1.0 : -1.0; }
double Saw(double phase) {
  double t = phase / kTau;
  return 2.0 * (t - std::floor(t + 0.5));
}
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a tone with an attack/decay envelope at `start` seconds.
void AddTone(Sound& s, double start, double seconds, double hz, double level, int wave = 0,
             double pan = 0) {
  std::size_t first = static_cast<std::size_t>(start * kRate);
  std::size_t count = static_cast<std::size_t>(seconds * kRate);
  double phase = 0;
  for (std::size_t i = 0; i < count && first + i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = std::min(1.0, t / 0.005);
    double env = attack * std::exp(-4.0 * t / seconds) * (1.0 - static_cast<double>(i) / count);
    double v = wave == 0 ? std::sin(phase) : wave == 1 ? 0.5 * Square(phase) : 0.6 * Saw(phase);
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

Sound Coin() {
  Sound s = Silence(0.35);
  AddTone(s, 0.0, 0.08, NoteHz(83), 0.5);   // B5
  AddTone(s, 0.07, 0.28, NoteHz(88), 0.5);  // E6
  return s;
}

Sound Battery() {
  Sound s = Silence(0.45);
  double phase = 0;
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double hz = 300 + 900 * t / 0.45;
    phase += kTau * hz / kRate;
    double env = std::min(1.0, t / 0.01) * (1.0 - t / 0.45);
    s.samples[i] = static_cast<float>(0.35 * Square(phase) * env);
  }
  return s;
}

Sound PowerUp() {
  Sound s = Silence(0.7);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) AddTone(s, i * 0.09, 0.35, NoteHz(notes[i]), 0.4, 1);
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

// A seamless loop: every component completes whole cycles in the loop's two seconds.
Sound EngineLoop() {
  Sound s = Silence(2.0);
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double tremolo = 0.8 + 0.2 * std::sin(kTau * 6.0 * t);
    double v = 0.5 * Saw(kTau * 90.0 * t) + 0.3 * std::sin(kTau * 180.0 * t) +
               0.15 * std::sin(kTau * 45.0 * t);
    s.samples[i] = static_cast<float>(0.45 * v * tremolo);
  }
  return s;
}

// A car passing by: the tone falls as it goes past (Doppler), loudest in the middle.
Sound CarPass() {
  Sound s = Silence(1.6);
  Noise n;
  double phase = 0, low = 0;
  for (std::size_t i = 0; i < s.frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = (t - 0.8) / 0.35;
    double hz = 140 * (1.0 - 0.18 * std::tanh(x));
    phase += kTau * hz / kRate;
    low += 0.08 * (n.Next() - low);
    double env = 1.0 / (1.0 + x * x);
    s.samples[i] = static_cast<float>(env * (0.35 * Saw(phase) + 0.5 * low));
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

// Sixteen seconds at 120 beats per minute: eight bars of C, A minor, F, G, twice, with bass,
// an arpeggio and a soft beat. Notes end before the loop point so the loop joins cleanly.
Sound MusicLoop() {
  constexpr double beat = 0.5;
  Sound s = Silence(16.0, 2);
  const int roots[] = {48, 45, 41, 43};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  Noise n;
  for (int bar = 0; bar < 8; ++bar) {
    int c = bar % 4;
    double barStart = bar * 4 * beat;
    for (int b = 0; b < 4; ++b)
      AddTone(s, barStart + b * beat, beat * 0.9, NoteHz(roots[c]), 0.35, 2, 0);
    for (int step = 0; step < 8; ++step) {
      int note = chords[c][step % 3] + (step >= 6 ? 12 : 0);
      double pan = step % 2 == 0 ? -0.4 : 0.4;
      AddTone(s, barStart + step * beat / 2, beat * 0.45, NoteHz(note + 12), 0.18, 1, pan);
    }
    // Beat: a low thump on 1 and 3, a noise tick on 2 and 4.
    for (int b = 0; b < 4; ++b) {
      std::size_t first = static_cast<std::size_t>((barStart + b * beat) * kRate);
      for (std::size_t i = 0; i < static_cast<std::size_t>(0.15 * kRate); ++i) {
        double t = static_cast<double>(i) / kRate;
        float v = b % 2 == 0 ? static_cast<float>(0.5 * std::sin(kTau * (90 - 200 * t) * t) *
                                                  std::exp(-25.0 * t))
                             : static_cast<float>(0.12 * n.Next() * std::exp(-60.0 * t));
        s.samples[(first + i) * 2] += v;
        s.samples[(first + i) * 2 + 1] += v;
      }
    }
  }
  return s;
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
  struct Entry {
    const char* name;
    Sound (*make)();
    float peak;
  };
  const Entry entries[] = {
      {"coin.wav", Coin, 0.8f},
      {"battery.wav", Battery, 0.7f},
      {"powerup.wav", PowerUp, 0.7f},
      {"crash.wav", Crash, 0.9f},
      {"engine_loop.wav", EngineLoop, 0.6f},
      {"car_pass.wav", CarPass, 0.7f},
      {"click.wav", Click, 0.6f},
      {"music_loop.wav", MusicLoop, 0.7f},
  };
  Sound music;
  for (const Entry& e : entries) {
    Sound s = e.make();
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
