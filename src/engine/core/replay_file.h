// The replay file: a run's seed, date, build version, content hash and the stored values it
// started from, then per frame everything the simulation reads from outside itself (the frame
// time, the screen size and the input devices' state), each frame stored as its changes from the
// frame before. Little-endian throughout:
//
//   header   "TWRP", u16 format (2), text build version, u64 content hash, u64 seed, u8 flags
//            (1: autopilot), text scene, text date (YYYY-MM-DD), u32 count of stored values,
//            each a long text key, a kind byte (1 int, 2 float, 3 text) and an i32, an f32 or a
//            long text, in key order; u32 checksum of the header's bytes before it
//   chunk    'F', u32 payload bytes, u32 frames, payload, u32 checksum of the payload
//   end      'E', u32 frames in all
//
// A text is a u16 length and its bytes, a long text a u32 length and its bytes; a checksum is
// 32-bit FNV-1a. A frame in a payload is a varint mask of what changed, then the changed fields in
// mask-bit order (see kField* in replay_file.cpp). Frames before the first start from a fresh
// Input, the 1280 x 720 screen at 96 dpi and a frame time of 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/calendar_date.h"
#include "platform/input.h"
#include "platform/store.h"

namespace tinwing {

constexpr uint16_t kReplayFormat = 2;

struct ReplayHeader {
  std::string buildVersion;
  uint64_t contentHash = 0;
  uint64_t seed = 0;
  bool autopilot = false;
  std::string scene;  // as given on the command line: a name or a build index
  CalendarDate date;  // the day the run took as today
  // The preference store's contents when the run began: the replay's store starts from them.
  std::vector<StoredEntry> store;
};

// One frame of what the simulation reads from outside.
struct ReplayFrame {
  float dt = 0;  // unscaled seconds
  int screenWidth = 1280, screenHeight = 720;
  float screenDpi = 96;
  Input::DeviceState input;
};

// Appends `frame` to `out` as its changes from `previous`.
void EncodeFrame(const ReplayFrame& previous, const ReplayFrame& frame, std::vector<uint8_t>& out);

// Writes a replay as the run goes: the header at once, a chunk every few seconds of frames, the
// end at Finish. A run that stops without Finish leaves a file that reads as truncated.
class ReplayWriter {
 public:
  ~ReplayWriter();
  // False with a message when the file cannot be created.
  bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
  void Add(const ReplayFrame& frame);
  // Writes the last chunk and the end. False with a message when a write failed.
  bool Finish(std::string& error);
  uint64_t bytesWritten() const { return bytes_; }
  uint32_t frames() const { return frames_; }

 private:
  void WriteChunk();
  std::FILE* file_ = nullptr;
  std::vector<uint8_t> chunk_;
  uint32_t chunkFrames_ = 0;
  uint32_t frames_ = 0;
  uint64_t bytes_ = 0;
  bool writeFailed_ = false;
  ReplayFrame last_;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;
};

// Reads replay bytes. False with a message naming the byte offset at fault ("byte 812: ...") on
// a truncated, damaged or unknown file; never reads past the end.
bool ParseReplay(const std::vector<uint8_t>& bytes, Replay& replay, std::string& error);
// Reads a replay file; the message names the file.
bool LoadReplayFile(const std::string& path, Replay& replay, std::string& error);

}  // namespace tinwing
