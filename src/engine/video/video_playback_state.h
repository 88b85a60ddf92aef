// What a video player holds while it plays: the decoder with its worker thread and frame queue.
// A clip's loader makes one: either it opened the file (to read the clip's figures and check
// that it plays), or it found the figures stored from an earlier run (VideoInfoCache) and left
// the opening for later. The first player of the clip takes it over, so that the file is not
// opened twice, unless the file has changed since (then the player opens it anew).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "engine/backends/ffmpeg/video_decoder.h"

namespace tinwing {

class VideoPlaybackState {
 public:
  std::unique_ptr<VideoDecoder> decoder;

  // What the file was when the loader looked at it.
  struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp openedFile;

  // Figures from an earlier run: no decoder yet. The player opens the file on a thread once the
  // FFmpeg load has begun (after the first frame a window shows), and shows no frame until then.
  bool deferred = false;
  struct Opened {
    std::unique_ptr<VideoDecoder> decoder;
    std::string error;
  };
  std::future<Opened> opening;
  // Called on the main thread with the figures of the file once a deferred decoder opened.
  std::function<void(const VideoInfo&)> onOpened;

  // Size and last write of the file now; an empty stamp when it cannot be read.
  static FileStamp StampOf(const std::string& path) {
    std::error_code ec;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    stamp.written = std::filesystem::last_write_time(path, ec);
    return ec ? FileStamp{} : stamp;
  }
};

}  // namespace tinwing
