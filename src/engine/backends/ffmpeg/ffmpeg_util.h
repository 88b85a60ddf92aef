// Small helpers shared by the FFmpeg-backed decoders.
#pragma once

#include <string>

#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace tinwing {

inline std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// FFmpeg prints every probing doubt to stderr; the decoders report failures themselves, naming
// the file, so only fatal library messages are let through.
inline void QuietFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace tinwing
