/*
 * Turns the command line into an Options value. CLI11 runs a text validator on an option's
 * argument before converting it, so a bad value becomes a message instead of reaching the caller.
 * Seed and date take a longer path: they are held as text, checked while parsing, and converted
 * afterwards by the same functions that checked them. The outcome goes back in a CommandLine, and
 * only a complete parse sets its run flag. Help and errors both leave by the exception path and
 * differ in their exit code.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace tinwing {

namespace {

// Both limits are inclusive. They are also written out in the refusal message below and in the
// help of --dt, so change all three together.
constexpr double kMinFrameTime = 0.0001;  // seconds
constexpr double kMaxFrameTime = 1.0;

// CLI11's range check lets NaN through (every comparison with it is false) and its integer
// conversion wraps "-1" into an unsigned seed; these checks read the text themselves.
std::string CheckFrameTime(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod sets errno on overflow or underflow but does not clear it on success, so an old ERANGE
  // would refuse a good number.
  errno = 0;
  const double v = std::strtod(begin, &end);
  // The end pointer must reach the end of the text, which refuses trailing characters: "0.02s"
  // stops at the "s".
  if (text.empty() || end != begin + text.size() || errno == ERANGE || !std::isfinite(v) ||
      v < kMinFrameTime || v > kMaxFrameTime)
    return "expected a frame time in seconds from 0.0001 to 1";
  return {};
}

// A whole decimal number from 0 to 2^64 - 1, digits only (no sign, no hex, no spaces).
bool ReadSeed(const std::string& text, uint64_t& seed) {
  // 2^64 - 1 has 20 digits, so longer text is refused, even when the extra digits are leading
  // zeros.
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With v at
    // 1844674407370955161, a next digit of 5 gives a limit equal to v and passes, while 6 lowers
    // the limit by one and is refused.
    if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // Written only on success, so a refused text leaves the caller's seed as it was.
  seed = v;
  return true;
}

std::string CheckSeed(const std::string& text) {
  uint64_t ignored;
  return ReadSeed(text, ignored) ? std::string() : "expected a whole number from 0 to 2^64 - 1";
}

// A validator for a whole decimal number in [low, high], digits only, whose message says the range
// in words; CLI11's own range checks print the limits of a double.
CLI::Validator WholeNumber(long long low, long long high, const std::string& what) {
  const std::string expected = "expected " + what + ", a whole number from " + std::to_string(low) +
                               " to " + std::to_string(high);
  // Captures by copy, because the validator is used after this function has returned.
  return CLI::Validator(
      [=](const std::string& text) -> std::string {
        // A leading minus is skipped so that "-5" gets as far as the range test; a lone "-" is not
        // skipped and fails the digit test.
        std::size_t start = text.size() > 1 && text[0] == '-' ? 1 : 0;
        // At most 18 digits always fit a long long, so stoll below cannot throw for overflow.
        if (text.size() == start || text.size() - start > 18) return expected;
        for (std::size_t i = start; i < text.size(); ++i)
          if (text[i] < '0' || text[i] > '9') return expected;
        const long long v = std::stoll(text);
        return v < low || v > high ? expected : std::string();
      },
      "INT");
}

std::string CheckDate(const std::string& text) {
  CalendarDate ignored;
  return ParseCalendarDate(text, ignored)
             ? std::string()
             : "expected a date as YYYY-MM-DD that exists on the calendar (years 0001 to 9999)";
}

// An empty directory in Options means "use the default", so an explicitly empty argument is
// refused rather than taken as that.
std::string CheckNotEmpty(const std::string& text) {
  return text.empty() ? "expected a directory (got an empty path)" : std::string();
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, Options& o) {
  const CLI::Validator frameTime(CheckFrameTime, "SECONDS");
  const CLI::Validator seedNumber(CheckSeed, "UINT64");
  const CLI::Validator directory(CheckNotEmpty, "DIR");
  std::string seedText;
  std::string dateText;

  CLI::App cli{"Tinwing, an arcade flying game. Without --headless it opens a window."};
  cli.add_flag("--headless", o.headless,
               "Run with no window, audio or GPU; print a JSON summary line at the end");
  cli.add_option("--content", o.content,
                 "Content directory (default: the content beside the binary)")
      ->check(directory);
  cli.add_option("--generated", o.generated,
                 "Generated-content directory (default: ../generated beside the binary)")
      ->check(directory);
  auto* scene = cli.add_option("--scene", o.scene,
                               "Scene to start: name or build index (default 0, the splash)");
  // The lower limit of 0 keeps -1 free to mean "not given"; the upper one keeps the value within
  // the int it is stored in.
  auto* frames = cli.add_option("--frames", o.frames,
                                "Frames to run (headless default 600; windowed: until quit)")
                     ->check(WholeNumber(0, std::numeric_limits<int>::max(), "a frame count"));
  auto* dt =
      cli.add_option("--dt", o.dt,
                     "Fixed frame time in seconds, 0.0001 to 1 (default 1/60 headless, real time "
                     "windowed)")
          ->check(frameTime);
  auto* seed = cli.add_option("--seed", seedText,
                              "Random seed, 0 to 2^64 - 1 (default 1 headless, from the clock "
                              "windowed)")
                   ->check(seedNumber);
  cli.add_option("--data-dir", o.dataDir,
                 "Preference store and log directory (default: the per-user data directory); "
                 "one game at a time: a second exits with code 75")
      ->check(directory);
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
  auto* autopilot = cli.add_flag("--autopilot", o.autopilot,
                                 "A built-in pilot flies for pickups and away from traffic");
  cli.add_option("--width", o.width, "Window width in pixels, 64 to 16384 (default 1280)")
      ->check(WholeNumber(64, 16384, "a width in pixels"));
  cli.add_option("--height", o.height, "Window height in pixels, 64 to 16384 (default 720)")
      ->check(WholeNumber(64, 16384, "a height in pixels"));
  cli.add_flag("--fullscreen", o.fullscreen, "Desktop-sized fullscreen window");
  // Stays text in Options; the caller compares it with "on", so this check leaves "off" as the
  // only other value.
  cli.add_option("--vsync", o.vsync, "Wait for the display's refresh: on or off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  cli.add_flag("--list-types", o.listTypes, "Print every content type with its fields and exit");
  cli.add_option("--sound-log", o.soundLog,
                 "Write the device frame and clip of every sound as it starts to this file");
  cli.add_flag("--frame-times", o.frameTimes,
               "At the end, print a JSON line with the median and 99th-percentile frame time and "
               "the monotonic clock at the first frame shown (for measuring windowed runs)");
  auto* date = cli.add_option("--date", dateText,
                              "The day taken as today, YYYY-MM-DD: the daily flight's city and "
                              "figures (default: the local date)")
                   ->check(CLI::Validator(CheckDate, "DATE"));
  auto* script = cli.add_option(
      "--script", o.script,
      "Play the timed player actions of this JSON file (see the README); a failed step "
      "ends the run with exit code 1");
  auto* record = cli.add_option("--record", o.record,
                                "Write every frame's input, the seed and the content's fingerprint "
                                "to this replay file");
  // A replay brings its own scene, seed, date, pilot and frame times.
  cli.add_option("--replay", o.replay,
                 "Play this replay file in place of the devices (see the README); a replay of "
                 "other content or another build is refused with exit code 65")
      ->excludes(record)
      ->excludes(script)
      ->excludes(seed)
      ->excludes(date)
      ->excludes(autopilot)
      ->excludes(scene)
      ->excludes(frames)
      ->excludes(dt);

  CommandLine result;
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    const int code = cli.exit(e, out, err);
    // CLI11 has several nonzero codes of its own; callers see just one for a bad command line.
    result.exitCode = code == 0 ? 0 : kExitUsage;
    result.message = code == 0 ? out.str() : err.str();
    return result;
  }
  // The count tells an explicit "--seed 0" from no seed at all, which the value alone could not.
  o.seedGiven = seed->count() > 0;
  if (o.seedGiven) ReadSeed(seedText, o.seed);
  o.dateGiven = date->count() > 0;
  if (o.dateGiven) ParseCalendarDate(dateText, o.date);
  result.run = true;
  return result;
}

}  // namespace tinwing
