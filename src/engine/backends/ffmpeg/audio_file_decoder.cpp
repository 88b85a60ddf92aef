#include "engine/backends/ffmpeg/audio_file_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/backends/ffmpeg/ffmpeg_util.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace tinwing {

namespace {

struct Contexts {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~Contexts() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// One sample of channel `c`, frame `i`, as a float in -1..1.
float ReadSample(const AVFrame* f, int channels, int c, int i) {
  auto fmt = static_cast<AVSampleFormat>(f->format);
  bool planar = av_sample_fmt_is_planar(fmt);
  const uint8_t* base = planar ? f->extended_data[c] : f->extended_data[0];
  int index = planar ? i : i * channels + c;
  float v = 0;
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8:
      v = (base[index] - 128) / 128.0f;
      break;
    case AV_SAMPLE_FMT_S16: {
      int16_t s;
      std::memcpy(&s, base + 2 * index, 2);
      v = s / 32768.0f;
      break;
    }
    case AV_SAMPLE_FMT_S32: {
      int32_t s;
      std::memcpy(&s, base + 4 * index, 4);
      v = s / 2147483648.0f;
      break;
    }
    case AV_SAMPLE_FMT_S64: {
      int64_t s;
      std::memcpy(&s, base + 8 * index, 8);
      v = static_cast<float>(s / 9223372036854775808.0);
      break;
    }
    case AV_SAMPLE_FMT_FLT:
      std::memcpy(&v, base + 4 * index, 4);
      break;
    case AV_SAMPLE_FMT_DBL: {
      double d;
      std::memcpy(&d, base + 8 * index, 8);
      v = static_cast<float>(d);
      break;
    }
    default:
      return 0;
  }
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -1.0f, 1.0f);
}

bool Append(const AVFrame* f, AudioClip& clip, int inChannels, std::string& error) {
  std::size_t limit = static_cast<std::size_t>(kMaxClipSeconds * clip.sampleRate) * clip.channels;
  if (clip.samples.size() + static_cast<std::size_t>(f->nb_samples) * clip.channels > limit) {
    error = "longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds";
    return false;
  }
  for (int i = 0; i < f->nb_samples; ++i) {
    if (clip.channels == inChannels) {
      for (int c = 0; c < inChannels; ++c) clip.samples.push_back(ReadSample(f, inChannels, c, i));
    } else {
      float sum = 0;
      for (int c = 0; c < inChannels; ++c) sum += ReadSample(f, inChannels, c, i);
      clip.samples.push_back(sum / inChannels);
    }
  }
  return true;
}

}  // namespace

bool DecodeAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error) {
  QuietFfmpegLog();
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
  int inChannels = ctx.codec->ch_layout.nb_channels;
  if (inChannels < 1 || ctx.codec->sample_rate < 1000 || ctx.codec->sample_rate > 384000) {
    error = "bad channel count or sample rate";
    return false;
  }
  clip.sampleRate = ctx.codec->sample_rate;
  clip.channels = inChannels <= 2 ? inChannels : 1;
  clip.samples.clear();
  ctx.packet = av_packet_alloc();
  ctx.frame = av_frame_alloc();
  int badPackets = 0;
  bool draining = false;
  while (true) {
    r = avcodec_receive_frame(ctx.codec, ctx.frame);
    if (r == 0) {
      // Frames may change layout mid-stream; trust each frame's own channel count.
      int frameChannels =
          ctx.frame->ch_layout.nb_channels > 0 ? ctx.frame->ch_layout.nb_channels : inChannels;
      if (frameChannels != inChannels) {
        error = "channel count changes mid-stream";
        return false;
      }
      bool ok = Append(ctx.frame, clip, inChannels, error);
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
  if (clip.samples.empty()) {
    error = "no samples decoded (empty or damaged file)";
    return false;
  }
  return true;
}

}  // namespace tinwing
