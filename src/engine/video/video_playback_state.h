// What a video player holds while it plays: the decoder with its worker thread and frame queue.
// A clip's loader opens one to read the clip's figures and check that the file plays; the first
// player of that clip takes it over, so that the file is not opened again nor its first frame
// decoded a second time, unless the file has changed since (then the player opens it anew).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backends/ffmpeg/video_decoder.h"

namespace tinwing {

class VideoPlaybackState {
 public:
  std::unique_ptr<VideoDecoder> decoder;

  // What the file was when the decoder opened it.
  struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp openedFile;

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
