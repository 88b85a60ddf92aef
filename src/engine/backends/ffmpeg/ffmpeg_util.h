// Small helpers shared by the FFmpeg-backed decoders.
#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace tinwing {

inline std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

}  // namespace tinwing
