// The path of the best run: the airplane's pose and the distance shown, sampled at a fixed rate
// from the start of the run, and the file that keeps it in the data directory ("best_run.twg").
//
// The file (version 1, little-endian), 32 + 20 bytes per sample, 12,000 bytes per minute:
//   header  "TWGH", u16 version, u16 milliseconds between samples, u32 sample count,
//           i32 final distance, 3 x f32 origin (the airplane's start position)
//   sample  i16 x, i16 y (centimetres from the origin), i32 z (centimetres from the origin),
//           4 x i16 rotation (x, y, z, w times 32767), i32 distance shown
//   end     u32 FNV-1a of every byte before it
// Reading trusts nothing: every count, size, value and the checksum is checked, and a file that
// fails is refused whole with a message saying what is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace tinwing::game {

struct BestRunSample {
  Vec3 position;  // world position of the airplane
  Quat rotation;  // world rotation of its visible body
  int distance = 0;
};

struct BestRun {
  int samplePeriodMs = 100;
  Vec3 origin;
  int finalDistance = 0;
  std::vector<BestRunSample> samples;  // samples[i] is at i x samplePeriodMs from the start

  // Seconds from the start to the last sample.
  float duration() const;
  // The pose `seconds` after the start, between the two samples around it; false past the last
  // sample (or with none), leaving the outputs as they were. Before the start: the first sample.
  bool PoseAt(float seconds, Vec3& position, Quat& rotation) const;
};

// The file's name in the data directory.
inline constexpr const char* kBestRunFileName = "best_run.twg";
inline constexpr int kBestRunVersion = 1;
inline constexpr int kBestRunSamplePeriodMs = 100;
// Three hours of samples at the usual rate; a longer run keeps its first three hours.
inline constexpr std::size_t kBestRunMaxSamples = 108000;
inline constexpr std::size_t kBestRunHeaderBytes = 28;
inline constexpr std::size_t kBestRunSampleBytes = 20;
inline constexpr std::size_t kBestRunMaxBytes =
    kBestRunHeaderBytes + kBestRunMaxSamples * kBestRunSampleBytes + 4;

// The file's bytes for `run`. Positions are held inside what the format can hold (x and y within
// 327 units of the origin); a value that is not finite is written as the origin's or 0.
std::string EncodeBestRun(const BestRun& run);
// Reads a file's bytes into `out`; false with `error` naming what is wrong (and `out` untouched).
bool DecodeBestRun(std::string_view bytes, BestRun& out, std::string& error);

}  // namespace tinwing::game
