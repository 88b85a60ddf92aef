// The one-line JSON summary of a headless run, and the frame-time figures in it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/run_stats.h"

namespace tinwing {

// Wall-clock milliseconds per frame.
class FrameTimes {
 public:
  void Add(double ms) { ms_.push_back(ms); }
  // Nearest-rank percentile, p in 0..1; 0 when no frame ran.
  double Percentile(double p) const;

 private:
  std::vector<double> ms_;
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
//  "level_ended":..,"objects_alive":..,"objects_alive_max":..,"frame_ms_median":..,"frame_ms_p99":..}
std::string SummaryLine(const Summary& s);
// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace tinwing
