// Decoding a video file to RGBA frames with FFmpeg. Open reads what is known from the start
// (size, rate, frame count, length) and decodes the first frame, so a file that cannot be played
// fails there. Start then decodes ahead on a worker thread into a small queue; the main thread
// takes the frame due at the playback time. Pixel buffers circulate between the queue and the
// caller, so steady playback allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinwing {

struct VideoInfo {
  int width = 0;
  int height = 0;
  double frameRate = 0;  // frames per second
  int64_t frameCount = 0;
  double length = 0;  // seconds
  bool operator==(const VideoInfo&) const = default;
};

class VideoDecoder {
 public:
  // Frames decoded ahead of the playback time.
  static constexpr int kQueueFrames = 4;
  // Largest frame accepted, in pixels per side.
  static constexpr int kMaxSide = 4096;

  // Nullptr with `error` when the file does not open, has no video stream or its first frame
  // does not decode.
  static std::unique_ptr<VideoDecoder> Open(const std::string& absolutePath, std::string& error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  const VideoInfo& info() const;
  // Starts the worker thread (once).
  void Start();
  // Moves the newest decoded frame whose time is at or before `seconds` into `pixels` (width x
  // height x 4, rows top to bottom), dropping older ones. The previous content of `pixels` is
  // kept for reuse. False when no such frame is ready.
  bool TakeFrame(double seconds, std::vector<uint8_t>& pixels, int64_t& index);
  // Decodes the next frame on the caller's thread into `pixels`; only before Start (tools and
  // benchmarks). False at the end of the file or on an error.
  bool DecodeNow(std::vector<uint8_t>& pixels, int64_t& index);
  // Drops queued frames and starts decoding again from the first frame.
  void Rewind();
  // Decoding stopped on an error (the text says why); frames already queued stay available.
  bool failed() const;
  std::string error() const;
  // Every frame of the file has been decoded and taken.
  bool drained() const;

 private:
  struct Impl;
  explicit VideoDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tinwing
