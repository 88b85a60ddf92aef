// FFmpeg is loaded at run time, not linked: its libraries pull in over a hundred others (every
// codec Debian builds it with), and mapping them before main() would delay the first frame. The
// game opens them on a thread at start-up (BeginFfmpegLoad, ffmpeg_load.h) and every decoder entry
// point asks for them first (LoadFfmpeg); without them the game goes on without decoded sound and
// video.
//
// The table holds the functions the decoders call, with the types of the headers compiled
// against; a library is accepted only with the major version of those headers (the soname) and a
// version at least theirs, so that the structures read directly have the layout compiled in.
#pragma once

#include <string>
#include <vector>

#include "engine/backends/ffmpeg/ffmpeg_load.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tinwing {

// X(library index, function) for each function the decoders use.
#define TINWING_FFMPEG_FUNCTIONS(X)          \
  X(kAvUtil, avutil_version)                 \
  X(kAvUtil, av_strerror)                    \
  X(kAvUtil, av_log_set_level)               \
  X(kAvUtil, av_frame_alloc)                 \
  X(kAvUtil, av_frame_free)                  \
  X(kAvUtil, av_frame_unref)                 \
  X(kAvUtil, av_channel_layout_copy)         \
  X(kAvUtil, av_channel_layout_default)      \
  X(kAvUtil, av_channel_layout_uninit)       \
  X(kAvCodec, avcodec_version)               \
  X(kAvCodec, avcodec_alloc_context3)        \
  X(kAvCodec, avcodec_free_context)          \
  X(kAvCodec, avcodec_parameters_to_context) \
  X(kAvCodec, avcodec_open2)                 \
  X(kAvCodec, avcodec_send_packet)           \
  X(kAvCodec, avcodec_receive_frame)         \
  X(kAvCodec, avcodec_flush_buffers)         \
  X(kAvCodec, av_packet_alloc)               \
  X(kAvCodec, av_packet_free)                \
  X(kAvCodec, av_packet_unref)               \
  X(kAvFormat, avformat_version)             \
  X(kAvFormat, avformat_open_input)          \
  X(kAvFormat, avformat_find_stream_info)    \
  X(kAvFormat, avformat_close_input)         \
  X(kAvFormat, av_find_best_stream)          \
  X(kAvFormat, av_read_frame)                \
  X(kAvFormat, av_seek_frame)                \
  X(kSwScale, swscale_version)               \
  X(kSwScale, sws_getCachedContext)          \
  X(kSwScale, sws_scale)                     \
  X(kSwScale, sws_freeContext)               \
  X(kSwResample, swresample_version)         \
  X(kSwResample, swr_alloc_set_opts2)        \
  X(kSwResample, swr_init)                   \
  X(kSwResample, swr_get_out_samples)        \
  X(kSwResample, swr_convert)                \
  X(kSwResample, swr_free)

struct FfmpegFunctions {
#define TINWING_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  TINWING_FFMPEG_FUNCTIONS(TINWING_FFMPEG_POINTER)
#undef TINWING_FFMPEG_POINTER
};

// One library of the table: the file name to open and the version its headers declare.
struct FfmpegLibraryFile {
  std::string soname;
  unsigned headerVersion = 0;  // AV_VERSION_INT of the headers compiled against
};

// Indices into the list of library files, in the order they are opened (dependencies first).
enum FfmpegLibraryIndex { kAvUtil, kSwResample, kSwScale, kAvCodec, kAvFormat, kFfmpegLibraries };

// The sonames and versions of the headers this build was compiled against.
std::vector<FfmpegLibraryFile> BuiltFfmpegLibraries();

// Opens `files` (kFfmpegLibraries of them, indexed as above) and fills `out`. False with `error`
// naming the library that is missing, too old or lacks a function. The libraries stay loaded.
bool OpenFfmpegLibraries(const std::vector<FfmpegLibraryFile>& files, FfmpegFunctions& out,
                         std::string& error);

// The loaded table, loading it on the caller's thread if no load has started (or waiting for the
// one begun). Nullptr with `error` when FFmpeg is unavailable; the first failure is also logged
// once, with what the game does without it.
const FfmpegFunctions* LoadFfmpeg(std::string& error);

// The table after a successful LoadFfmpeg.
const FfmpegFunctions& Ffmpeg();

}  // namespace tinwing
