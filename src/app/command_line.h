// The command line of tinwing: its options and the one place that reads and checks them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/calendar_date.h"

namespace tinwing {

constexpr int kExitUsage = 64;  // bad command line

struct Options {
  bool headless = false;
  std::string content;    // empty: the content beside the binary
  std::string generated;  // empty: the generated content beside the binary
  std::string scene = "0";
  int frames = -1;  // -1: headless 600, windowed until quit
  float dt = 0;     // seconds; 0: 1/60 headless, real time windowed
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;  // empty: the per-user data directory
  std::string screenshot;
  bool autopilot = false;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string vsync = "on";
  bool listTypes = false;
  std::string script;       // --script: a JSON file of timed player actions
  std::string soundLog;     // --sound-log: a line per sound as it starts
  std::string record;       // --record: write the run's input to this replay file
  std::string replay;       // --replay: play this replay file instead of the devices
  bool frameTimes = false;  // --frame-times: print frame figures at the end, windowed runs too
  CalendarDate date;        // --date: the day taken as today
  bool dateGiven = false;   // without --date: the machine's local date
};

// What reading the command line came to: run with the options, or exit with `exitCode` after
// showing `message` (help or version on stdout when the code is 0, an error on stderr otherwise).
struct CommandLine {
  bool run = false;
  int exitCode = 0;
  std::string message;
};

// Reads `argv` into `options`. A value out of range, not a number where one is needed, or an
// empty directory is refused with a message naming the option; nothing is clamped or wrapped.
CommandLine ParseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace tinwing
