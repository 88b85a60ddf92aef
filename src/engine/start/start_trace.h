// An opt-in trace of the start-up: with TINWING_START_TRACE set in the environment, each stage
// from main() to the first frame shown prints one line to stderr: the CLOCK_MONOTONIC time, the
// milliseconds since the first mark and since the mark before. Off, a mark is one load of a flag.
// Header-only so that every engine library can mark its stages without a link dependency.
#pragma once

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace tinwing {

namespace start_trace_detail {
struct State {
  bool on = std::getenv("TINWING_START_TRACE") != nullptr;
  double first = -1;
  double last = 0;
};
inline State& Get() {
  static State state;
  return state;
}
inline double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace start_trace_detail

// Marks the end of a start-up stage named `stage`.
inline void StartTraceMark(const char* stage) {
  start_trace_detail::State& s = start_trace_detail::Get();
  if (!s.on) return;
  const double now = start_trace_detail::Now();
  if (s.first < 0) s.first = s.last = now;
  std::fprintf(stderr, "tinwing start: %.6f %8.2f ms %8.2f ms  %s\n", now, (now - s.first) * 1e3,
               (now - s.last) * 1e3, stage);
  s.last = now;
}

// Ends the trace (after the first frame shown): later marks print nothing.
inline void StartTraceEnd() {
  StartTraceMark("first frame shown");
  start_trace_detail::Get().on = false;
}

}  // namespace tinwing
