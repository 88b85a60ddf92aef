// The figures of video clips opened before (size, rate, frame count, length), kept in a small
// file in the data directory and keyed by the clip's path, size and last write. With them a clip
// loads without opening its file, so the first frame of a windowed run does not wait for the
// FFmpeg libraries to load: the player opens the file after that frame (VideoPlaybackState).
// A damaged or foreign file is ignored and rewritten; a clip whose file changed is opened again.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/backends/ffmpeg/video_decoder.h"
#include "engine/video/video_playback_state.h"

namespace tinwing {

// The file's name in the data directory.
inline constexpr const char* kVideoInfoFile = "video_info.json";

class VideoInfoCache {
 public:
  // `file` empty: the cache finds and keeps nothing.
  explicit VideoInfoCache(std::string file);

  // The figures stored for `clipPath` when its file had `stamp`. Any thread.
  bool Find(const std::string& clipPath, const VideoPlaybackState::FileStamp& stamp,
            VideoInfo& info);
  // Stores the figures (and writes the file, replacing it whole) unless they are known already.
  void Remember(const std::string& clipPath, const VideoPlaybackState::FileStamp& stamp,
                const VideoInfo& info);

 private:
  struct Entry {
    VideoPlaybackState::FileStamp stamp;
    VideoInfo info;
  };
  void ReadOnce();
  void Write() const;

  std::string file_;
  std::mutex mutex_;
  bool read_ = false;
  std::map<std::string, Entry> entries_;
};

}  // namespace tinwing
