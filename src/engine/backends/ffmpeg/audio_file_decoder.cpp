#include "engine/backends/ffmpeg/audio_file_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/backends/ffmpeg/ffmpeg_util.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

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
  ~Contexts() {
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// Converts (and resamples) one decoded frame, or flushes the resampler when `f` is null, and
// appends the result to the clip. False with `error` once the clip would grow too long.
bool Convert(Contexts& ctx, const AVFrame* f, AudioClip& clip, std::string& error) {
  const int inFrames = f ? f->nb_samples : 0;
  const int room = swr_get_out_samples(ctx.resampler, inFrames);
  if (room < 0) {
    error = "cannot resample the sound";
    return false;
  }
  if (room == 0) return true;
  const std::size_t limit =
      static_cast<std::size_t>(kMaxClipSeconds * kClipSampleRate) * clip.channels;
  const std::size_t before = clip.samples.size();
  // `room` is the resampler's upper bound, a little above what it makes: allow a block's slack.
  if (before + static_cast<std::size_t>(room) * clip.channels > limit + 8192) {
    error = "longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds";
    return false;
  }
  clip.samples.resize(before + static_cast<std::size_t>(room) * clip.channels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(clip.samples.data() + before)};
  const uint8_t** in = f ? const_cast<const uint8_t**>(f->extended_data) : nullptr;
  const int made = swr_convert(ctx.resampler, out, room, in, inFrames);
  if (made < 0) {
    clip.samples.resize(before);
    error = "cannot resample the sound: " + AvErrorText(made);
    return false;
  }
  clip.samples.resize(before + static_cast<std::size_t>(made) * clip.channels);
  // A float file may hold samples beyond full scale or non-numbers; the mixer expects -1..1.
  for (auto it = clip.samples.begin() + static_cast<std::ptrdiff_t>(before);
       it != clip.samples.end(); ++it)
    *it = std::isfinite(*it) ? std::clamp(*it, -1.0f, 1.0f) : 0.0f;
  return true;
}

bool OpenResampler(Contexts& ctx, std::string& error) {
  const AVCodecContext* c = ctx.codec;
  const int inChannels = c->ch_layout.nb_channels;
  if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&ctx.inLayout, inChannels);
  else if (av_channel_layout_copy(&ctx.inLayout, &c->ch_layout) < 0)
    return (error = "out of memory", false);
  av_channel_layout_default(&ctx.outLayout, std::min(inChannels, 2));
  int r = swr_alloc_set_opts2(&ctx.resampler, &ctx.outLayout, AV_SAMPLE_FMT_FLT, kClipSampleRate,
                              &ctx.inLayout, c->sample_fmt, c->sample_rate, 0, nullptr);
  if (r >= 0) r = swr_init(ctx.resampler);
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

}  // namespace

bool DecodeAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error) {
  QuietFfmpegLog();
  if (CutShortRiff(absolutePath, error)) return false;
  Contexts ctx;
  int r = avformat_open_input(&ctx.format, absolutePath.c_str(), nullptr, nullptr);
  if (r < 0) {
    error = "cannot open as a sound file: " + AvErrorText(r);
    return false;
  }
  if ((r = avformat_find_stream_info(ctx.format, nullptr)) < 0) {
    error = "cannot read the stream layout: " + AvErrorText(r);
    return false;
  }
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(ctx.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) {
    error = "not a sound file (no audio stream)";
    return false;
  }
  ctx.codec = avcodec_alloc_context3(codec);
  if (!ctx.codec ||
      avcodec_parameters_to_context(ctx.codec, ctx.format->streams[stream]->codecpar) < 0 ||
      (r = avcodec_open2(ctx.codec, codec, nullptr)) < 0) {
    error = "cannot open the " + std::string(codec->name) + " decoder";
    return false;
  }
  const int inChannels = ctx.codec->ch_layout.nb_channels;
  if (inChannels < 1 || inChannels > 64 || ctx.codec->sample_rate < 1000 ||
      ctx.codec->sample_rate > 384000) {
    error = "bad channel count or sample rate";
    return false;
  }
  if (!OpenResampler(ctx, error)) return false;
  clip.sampleRate = kClipSampleRate;
  clip.channels = std::min(inChannels, 2);
  clip.samples.clear();
  ctx.packet = av_packet_alloc();
  ctx.frame = av_frame_alloc();
  if (!ctx.packet || !ctx.frame) {
    error = "out of memory";
    return false;
  }
  int badPackets = 0;
  int64_t decodedFrames = 0;
  bool draining = false;
  while (true) {
    r = avcodec_receive_frame(ctx.codec, ctx.frame);
    if (r == 0) {
      // Frames may change layout or rate mid-stream; the resampler was set up for the first.
      if (ctx.frame->ch_layout.nb_channels != inChannels ||
          ctx.frame->sample_rate != ctx.codec->sample_rate ||
          ctx.frame->format != ctx.codec->sample_fmt) {
        error = "the sound's format changes mid-stream";
        return false;
      }
      decodedFrames += ctx.frame->nb_samples;
      bool ok = Convert(ctx, ctx.frame, clip, error);
      av_frame_unref(ctx.frame);
      if (!ok) return false;
      continue;
    }
    if (r == AVERROR_EOF) break;
    if (r != AVERROR(EAGAIN)) {
      error = "decoding failed: " + AvErrorText(r);
      return false;
    }
    if (draining) break;
    r = av_read_frame(ctx.format, ctx.packet);
    if (r == AVERROR_EOF) {
      avcodec_send_packet(ctx.codec, nullptr);
      draining = true;
      continue;
    }
    if (r < 0) {
      error = "reading failed: " + AvErrorText(r);
      return false;
    }
    if (ctx.packet->stream_index == stream) {
      if (avcodec_send_packet(ctx.codec, ctx.packet) < 0 && ++badPackets > 8) {
        av_packet_unref(ctx.packet);
        error = "too many undecodable packets (damaged file)";
        return false;
      }
    }
    av_packet_unref(ctx.packet);
  }
  if (!Convert(ctx, nullptr, clip, error)) return false;
  if (decodedFrames == 0 || clip.samples.empty()) {
    error = "no samples decoded (empty or damaged file)";
    return false;
  }
  return true;
}

}  // namespace tinwing
