#include "engine/backends/ffmpeg/audio_file_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/backends/ffmpeg/ffmpeg_util.h"

namespace tinwing {

namespace {

struct Contexts {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwrContext* resampler = nullptr;
  AVChannelLayout inLayout{};
  AVChannelLayout outLayout{};
  int stream = -1;
  ~Contexts() {
    Ffmpeg().swr_free(&resampler);
    Ffmpeg().av_channel_layout_uninit(&inLayout);
    Ffmpeg().av_channel_layout_uninit(&outLayout);
    Ffmpeg().av_frame_free(&frame);
    Ffmpeg().av_packet_free(&packet);
    Ffmpeg().avcodec_free_context(&codec);
    Ffmpeg().avformat_close_input(&format);
  }
};

// Converts (and resamples) one decoded frame, or flushes the resampler when `f` is null, and
// appends the result to `samples` (`channels` interleaved).
bool Convert(Contexts& ctx, const AVFrame* f, int channels, std::vector<float>& samples,
             std::string& error) {
  const int inFrames = f ? f->nb_samples : 0;
  const int room = Ffmpeg().swr_get_out_samples(ctx.resampler, inFrames);
  if (room < 0) {
    error = "cannot resample the sound";
    return false;
  }
  if (room == 0) return true;
  const std::size_t before = samples.size();
  samples.resize(before + static_cast<std::size_t>(room) * channels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data() + before)};
  const uint8_t** in = f ? const_cast<const uint8_t**>(f->extended_data) : nullptr;
  const int made = Ffmpeg().swr_convert(ctx.resampler, out, room, in, inFrames);
  if (made < 0) {
    samples.resize(before);
    error = "cannot resample the sound: " + AvErrorText(made);
    return false;
  }
  samples.resize(before + static_cast<std::size_t>(made) * channels);
  // A float file may hold samples beyond full scale or non-numbers; the mixer expects -1..1.
  for (auto it = samples.begin() + static_cast<std::ptrdiff_t>(before); it != samples.end(); ++it)
    *it = std::isfinite(*it) ? std::clamp(*it, -1.0f, 1.0f) : 0.0f;
  return true;
}

bool OpenResampler(Contexts& ctx, std::string& error) {
  const AVCodecContext* c = ctx.codec;
  const int inChannels = c->ch_layout.nb_channels;
  if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    Ffmpeg().av_channel_layout_default(&ctx.inLayout, inChannels);
  else if (Ffmpeg().av_channel_layout_copy(&ctx.inLayout, &c->ch_layout) < 0)
    return (error = "out of memory", false);
  Ffmpeg().av_channel_layout_default(&ctx.outLayout, std::min(inChannels, 2));
  int r = Ffmpeg().swr_alloc_set_opts2(&ctx.resampler, &ctx.outLayout, AV_SAMPLE_FMT_FLT,
                                       kClipSampleRate, &ctx.inLayout, c->sample_fmt,
                                       c->sample_rate, 0, nullptr);
  if (r >= 0) r = Ffmpeg().swr_init(ctx.resampler);
  if (r < 0) {
    error = "cannot convert this sound's format: " + AvErrorText(r);
    return false;
  }
  return true;
}

// True when the file is a RIFF container (a WAV) whose header declares more bytes than the file
// holds: an interrupted copy. FFmpeg plays such a file up to where it ends, which would turn a
// damaged sound into a shorter one without a word. Sizes 0 and 0xFFFFFFFF mean "unknown" (a WAV
// written to a pipe) and pass.
bool CutShortRiff(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[8] = {};
  const bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  if (!read || std::memcmp(head, "RIFF", 4) != 0 || size < 8) return false;
  const uint32_t declared = static_cast<uint32_t>(head[4]) | static_cast<uint32_t>(head[5]) << 8 |
                            static_cast<uint32_t>(head[6]) << 16 |
                            static_cast<uint32_t>(head[7]) << 24;
  if (declared == 0 || declared == 0xFFFFFFFFu) return false;
  if (static_cast<uint64_t>(declared) + 8 <= static_cast<uint64_t>(size)) return false;
  error = "cut short (the header declares " + std::to_string(declared + 8ull) +
          " bytes, the file has " + std::to_string(size) + ")";
  return true;
}

// How far into a file the stream layout is looked for (FFmpeg's probesize).
constexpr int64_t kStreamInfoBytes = 32 * 1024;

// One pass through a sound file: opened, then decoded frame by frame on demand.
class AudioFileStream : public AudioStream {
 public:
  explicit AudioFileStream(std::string path) : path_(std::move(path)) {}

  bool Open(std::string& error) {
    ctx_ = std::make_unique<Contexts>();
    Contexts& ctx = *ctx_;
    pending_.clear();
    delivered_ = 0;
    decodedFrames_ = 0;
    badPackets_ = 0;
    draining_ = ended_ = false;
    int r = Ffmpeg().avformat_open_input(&ctx.format, path_.c_str(), nullptr, nullptr);
    if (r < 0) return Fail("cannot open as a sound file: " + AvErrorText(r), error);
    // A sound file says what decoding needs near its start. Left at FFmpeg's default, the read of
    // the stream layout went through the first 5 MB, the whole of a short WAV: 10 ms of the 11 a
    // 1.6 s clip took to load.
    ctx.format->probesize = kStreamInfoBytes;
    if ((r = Ffmpeg().avformat_find_stream_info(ctx.format, nullptr)) < 0)
      return Fail("cannot read the stream layout: " + AvErrorText(r), error);
    const AVCodec* codec = nullptr;
    ctx.stream = Ffmpeg().av_find_best_stream(ctx.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (ctx.stream < 0 || !codec) return Fail("not a sound file (no audio stream)", error);
    ctx.codec = Ffmpeg().avcodec_alloc_context3(codec);
    if (!ctx.codec ||
        Ffmpeg().avcodec_parameters_to_context(ctx.codec,
                                               ctx.format->streams[ctx.stream]->codecpar) < 0 ||
        Ffmpeg().avcodec_open2(ctx.codec, codec, nullptr) < 0)
      return Fail("cannot open the " + std::string(codec->name) + " decoder", error);
    inChannels_ = ctx.codec->ch_layout.nb_channels;
    if (inChannels_ < 1 || inChannels_ > 64 || ctx.codec->sample_rate < 1000 ||
        ctx.codec->sample_rate > 384000)
      return Fail("bad channel count or sample rate", error);
    if (!OpenResampler(ctx, error)) return false;
    channels_ = std::min(inChannels_, 2);
    ctx.packet = Ffmpeg().av_packet_alloc();
    ctx.frame = Ffmpeg().av_frame_alloc();
    if (!ctx.packet || !ctx.frame) return Fail("out of memory", error);
    return true;
  }

  int channels() const { return channels_; }
  // Frames at the clip rate by the container's duration (exact for WAV, close for others).
  std::size_t declaredFrames() const {
    const int64_t d = ctx_ && ctx_->format ? ctx_->format->duration : AV_NOPTS_VALUE;
    if (d == AV_NOPTS_VALUE || d <= 0) return 0;
    return static_cast<std::size_t>(static_cast<double>(d) / AV_TIME_BASE * kClipSampleRate);
  }
  int64_t decodedFrames() const { return decodedFrames_; }
  const std::string& error() const { return error_; }

  int Read(std::vector<float>& out, int frames) override {
    if (!ctx_ || frames <= 0) return ctx_ ? 0 : -1;
    const std::size_t want = static_cast<std::size_t>(frames) * channels_;
    while (pending_.size() - delivered_ < want && !ended_)
      if (!DecodeMore()) return -1;
    const std::size_t n = std::min(want, pending_.size() - delivered_);
    out.insert(out.end(), pending_.begin() + static_cast<std::ptrdiff_t>(delivered_),
               pending_.begin() + static_cast<std::ptrdiff_t>(delivered_ + n));
    delivered_ += n;
    if (delivered_ == pending_.size()) {
      pending_.clear();
      delivered_ = 0;
    }
    return static_cast<int>(n / channels_);
  }

  // Opening the file again is exact for every format (a seek to 0 is not, for some codecs'
  // start padding) and costs about a millisecond.
  bool Restart() override { return Open(error_); }

 private:
  bool Fail(const std::string& message, std::string& error) {
    error = message;
    ctx_.reset();
    return false;
  }

  // Decodes until at least one more block of samples is pending or the sound has ended.
  bool DecodeMore() {
    Contexts& ctx = *ctx_;
    while (true) {
      int r = Ffmpeg().avcodec_receive_frame(ctx.codec, ctx.frame);
      if (r == 0) {
        // Frames may change layout or rate mid-stream; the resampler was set up for the first.
        if (ctx.frame->ch_layout.nb_channels != inChannels_ ||
            ctx.frame->sample_rate != ctx.codec->sample_rate ||
            ctx.frame->format != ctx.codec->sample_fmt)
          return Fail("the sound's format changes mid-stream", error_);
        decodedFrames_ += ctx.frame->nb_samples;
        const bool ok = Convert(ctx, ctx.frame, channels_, pending_, error_);
        Ffmpeg().av_frame_unref(ctx.frame);
        return ok || Fail(error_, error_);
      }
      if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && draining_)) {
        ended_ = true;
        return Convert(ctx, nullptr, channels_, pending_, error_) || Fail(error_, error_);
      }
      if (r != AVERROR(EAGAIN)) return Fail("decoding failed: " + AvErrorText(r), error_);
      r = Ffmpeg().av_read_frame(ctx.format, ctx.packet);
      if (r == AVERROR_EOF) {
        Ffmpeg().avcodec_send_packet(ctx.codec, nullptr);
        draining_ = true;
        continue;
      }
      if (r < 0) return Fail("reading failed: " + AvErrorText(r), error_);
      if (ctx.packet->stream_index == ctx.stream &&
          Ffmpeg().avcodec_send_packet(ctx.codec, ctx.packet) < 0 && ++badPackets_ > 8) {
        Ffmpeg().av_packet_unref(ctx.packet);
        return Fail("too many undecodable packets (damaged file)", error_);
      }
      Ffmpeg().av_packet_unref(ctx.packet);
    }
  }

  std::string path_;
  std::unique_ptr<Contexts> ctx_;
  std::vector<float> pending_;  // converted samples not yet read
  std::size_t delivered_ = 0;   // of pending_
  int inChannels_ = 0, channels_ = 0;
  int64_t decodedFrames_ = 0;
  int badPackets_ = 0;
  bool draining_ = false, ended_ = false;
  std::string error_;
};

}  // namespace

namespace {

// The rest of a decode whole, from a stream opened on the file.
bool DecodeWhole(AudioFileStream& stream, AudioClip& clip, std::string& error) {
  clip.sampleRate = kClipSampleRate;
  clip.channels = stream.channels();
  clip.samples.clear();
  clip.openStream = nullptr;
  const std::size_t limit =
      static_cast<std::size_t>(kMaxClipSeconds * kClipSampleRate) * clip.channels;
  constexpr int kBlock = 16384;
  while (true) {
    const int n = stream.Read(clip.samples, kBlock);
    if (n < 0) {
      error = stream.error();
      return false;
    }
    if (n == 0) break;
    if (clip.samples.size() > limit) {
      error = "longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds";
      return false;
    }
  }
  if (stream.decodedFrames() == 0 || clip.samples.empty()) {
    error = "no samples decoded (empty or damaged file)";
    return false;
  }
  clip.samples.shrink_to_fit();
  return true;
}

// Makes `clip` a streamed clip of the file `probe` was opened on.
bool MakeStreamed(AudioFileStream& probe, const std::string& absolutePath, AudioClip& clip,
                  std::string& error) {
  // The first block proves the file decodes, so a damaged file fails at load, not at play.
  std::vector<float> first;
  if (probe.Read(first, 1024) <= 0) {
    error = probe.error().empty() ? "no samples decoded (empty or damaged file)" : probe.error();
    return false;
  }
  clip.sampleRate = kClipSampleRate;
  clip.channels = probe.channels();
  clip.samples.clear();
  clip.streamedFrames = probe.declaredFrames();
  if (clip.streamedFrames == 0) {
    error = "the file does not declare its length, so it cannot be streamed";
    return false;
  }
  clip.openStream = [absolutePath](std::string& problem) -> std::unique_ptr<AudioStream> {
    auto stream = std::make_unique<AudioFileStream>(absolutePath);
    if (!stream->Open(problem)) return nullptr;
    return stream;
  };
  return true;
}

// The checks before any decoding, and the file opened once.
bool OpenForLoad(const std::string& absolutePath, AudioFileStream& stream, std::string& error) {
  if (LoadFfmpeg(error) == nullptr) return false;
  if (CutShortRiff(absolutePath, error)) return false;
  return stream.Open(error);
}

}  // namespace

bool DecodeAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error) {
  AudioFileStream stream(absolutePath);
  return OpenForLoad(absolutePath, stream, error) && DecodeWhole(stream, clip, error);
}

bool StreamAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error) {
  AudioFileStream probe(absolutePath);
  return OpenForLoad(absolutePath, probe, error) && MakeStreamed(probe, absolutePath, clip, error);
}

bool LoadAudioFile(const std::string& absolutePath, double streamLongerThanSeconds,
                   AudioClip& clip, std::string& error) {
  AudioFileStream stream(absolutePath);
  if (!OpenForLoad(absolutePath, stream, error)) return false;
  const double seconds = static_cast<double>(stream.declaredFrames()) / kClipSampleRate;
  return seconds > streamLongerThanSeconds ? MakeStreamed(stream, absolutePath, clip, error)
                                           : DecodeWhole(stream, clip, error);
}

}  // namespace tinwing
