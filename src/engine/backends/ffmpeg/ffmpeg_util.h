// Small helpers shared by the FFmpeg-backed decoders.
#pragma once

#include <string>

#include "engine/backends/ffmpeg/ffmpeg_library.h"

namespace tinwing {

// Only after a successful LoadFfmpeg.
inline std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  Ffmpeg().av_strerror(code, buf, sizeof buf);
  return buf;
}

}  // namespace tinwing
