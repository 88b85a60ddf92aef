// The one-line JSON summary of a headless run, and the frame-time figures in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/run_stats.h"

namespace tinwing {

// Wall-clock milliseconds per frame, kept as a histogram of fixed size so an hour-long run
// uses no more memory than a short one. Bins are spaced evenly on a log scale (64 per decade,
// 1e-4 ms to 1e5 ms), so a percentile is exact to within about 2% of its value.
class FrameTimes {
 public:
  FrameTimes();
  void Add(double ms);
  // Nearest-rank percentile, p in 0..1 (the middle of its bin); 0 when no frame ran.
  double Percentile(double p) const;

 private:
  std::vector<uint64_t> bins_;
  uint64_t count_ = 0;
};

struct Summary {
  int frames = 0;
  double seconds = 0;  // simulated (scaled) time
  std::string scene;
  RunStats stats;
  std::size_t objectsAlive = 0;
  std::size_t objectsAliveMax = 0;
  double frameMsMedian = 0;
  double frameMsP99 = 0;
};

// {"frames":..,"seconds":..,"scene":"..","runs":..,"distance":..,"coins":..,"bank":..,
//  "level_ended":..,["daily":"2026-12-23",]"objects_alive":..,"objects_alive_max":..,
//  "frame_ms_median":..,"frame_ms_p99":..}   ("daily" only in a daily flight)
std::string SummaryLine(const Summary& s);
// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace tinwing
