// The command line refuses values it cannot honour exactly, naming the option, instead of
// clamping, wrapping or ignoring them.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tinwing::test {
namespace {

// Runs the parser on an argv laid out as main receives it, with the program name first. The vector
// is taken by value so the name can be inserted without touching the caller's list, and the
// pointers in argv stay valid because args lives until the call returns. No null pointer closes
// argv, so the count is its only bound.
CommandLine Parse(std::vector<std::string> args, Options& o) {
  // Must come before the c_str() loop: inserting at the front moves the strings and would leave
  // pointers taken earlier dangling.
  args.insert(args.begin(), "tinwing");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(CommandLineTest, RefusesValuesItCannotHonour) {
  struct Case {
    std::vector<std::string> args;
    const char* option;  // named in the message
  };
  // Several rows sit just past a limit: 18446744073709551616 is 2^64, one more than a uint64_t
  // holds, and 1e-300 is positive as a double but rounds to 0 as a float. "-1", "+3" and " 3" are
  // forms strtoull would accept. 1900 is divisible by 100 but not by 400, so it has no 29
  // February.
  const Case cases[] = {
      {{"--dt", "nan"}, "--dt"},
      {{"--dt", "NaN"}, "--dt"},
      {{"--dt", "inf"}, "--dt"},
      {{"--dt", "-inf"}, "--dt"},
      {{"--dt", "0"}, "--dt"},
      {{"--dt", "-0.01"}, "--dt"},
      {{"--dt", "1e-300"}, "--dt"},
      {{"--dt", "2"}, "--dt"},
      {{"--dt", "0.02s"}, "--dt"},
      {{"--dt", ""}, "--dt"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--seed", "99999999999999999999"}, "--seed"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--seed", "0x10"}, "--seed"},
      {{"--seed", "+3"}, "--seed"},
      {{"--seed", " 3"}, "--seed"},
      {{"--seed", ""}, "--seed"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--content", ""}, "--content"},
      {{"--generated", ""}, "--generated"},
      {{"--frames", "-5"}, "--frames"},
      // Dates: the shape is exact, and the day must exist.
      {{"--date", "2026-02-30"}, "--date"},
      {{"--date", "2026-02-29"}, "--date"},
      {{"--date", "1900-02-29"}, "--date"},
      {{"--date", "2026-04-31"}, "--date"},
      {{"--date", "2026-13-01"}, "--date"},
      {{"--date", "2026-00-10"}, "--date"},
      {{"--date", "2026-12-00"}, "--date"},
      {{"--date", "0000-01-01"}, "--date"},
      {{"--date", "2026-1-05"}, "--date"},
      {{"--date", "2026/12/23"}, "--date"},
      {{"--date", "20261223"}, "--date"},
      {{"--date", "2026-12-23 "}, "--date"},
      {{"--date", "+026-12-23"}, "--date"},
      {{"--date", "today"}, "--date"},
      {{"--date", ""}, "--date"},
  };
  for (const Case& c : cases) {
    // The quotes make an empty value or a stray space visible in a failure. Each row needs exactly
    // an option and a value, since both are indexed here.
    SCOPED_TRACE(c.args[0] + " \"" + c.args[1] + "\"");
    Options o;
    const CommandLine cl = Parse(c.args, o);
    EXPECT_FALSE(cl.run);
    EXPECT_EQ(cl.exitCode, kExitUsage);
    EXPECT_NE(cl.message.find(c.option), std::string::npos) << cl.message;
  }
}

// Out-of-range numbers are answered with the range in plain figures, not the limits of a double.
TEST(CommandLineTest, NumbersOutOfRangeSayTheAllowedRange) {
  struct Case {
    std::vector<std::string> args;
    const char* range;
  };
  // 2147483648 is 2^31, one past the largest 32-bit int, and 1e400 is beyond any finite double.
  // 2.5 lies inside the range but is not whole, and gets the same answer.
  const Case cases[] = {
      {{"--frames", "-3"}, "from 0 to 2147483647"},
      {{"--frames", "2147483648"}, "from 0 to 2147483647"},
      {{"--frames", "1e400"}, "from 0 to 2147483647"},
      {{"--frames", "99999999999999999999999"}, "from 0 to 2147483647"},
      {{"--frames", "2.5"}, "from 0 to 2147483647"},
      {{"--width", "-5"}, "from 64 to 16384"},
      {{"--width", "1e400"}, "from 64 to 16384"},
      {{"--height", "63"}, "from 64 to 16384"},
      {{"--height", "16385"}, "from 64 to 16384"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Options o;
    const CommandLine cl = Parse(c.args, o);
    EXPECT_FALSE(cl.run);
    EXPECT_EQ(cl.exitCode, kExitUsage);
    EXPECT_NE(cl.message.find(c.range), std::string::npos) << cl.message;
    // The largest double written out in plain digits takes 309 characters, so a message quoting it
    // would break this bound.
    EXPECT_LT(cl.message.size(), 200u) << cl.message;
  }
  // Both ends of each range are inclusive.
  Options o;
  ASSERT_TRUE(Parse({"--frames", "2147483647", "--width", "64", "--height", "16384"}, o).run);
  EXPECT_EQ(o.frames, 2147483647);
  EXPECT_EQ(o.width, 64);
  EXPECT_EQ(o.height, 16384);
}

TEST(CommandLineTest, AcceptsTheWholeRangeOfEachValue) {
  Options o;
  CommandLine cl = Parse({"--headless", "--dt", "0.0166667", "--seed", "18446744073709551615",
                          "--data-dir", "/tmp/x", "--frames", "0"},
                         o);
  ASSERT_TRUE(cl.run) << cl.message;
  EXPECT_FLOAT_EQ(o.dt, 0.0166667f);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.frames, 0);

  // Zero is a real seed, so seedGiven, not the value, tells a given seed from none. A step of 1
  // passes while 2 is refused above.
  Options low;
  ASSERT_TRUE(Parse({"--seed", "0", "--dt", "1"}, low).run);
  EXPECT_TRUE(low.seedGiven);
  EXPECT_EQ(low.seed, 0u);
  EXPECT_FLOAT_EQ(low.dt, 1.0f);

  Options none;
  ASSERT_TRUE(Parse({}, none).run);
  EXPECT_FALSE(none.seedGiven) << "no seed given: the default is chosen later";
  EXPECT_FALSE(none.dateGiven) << "no date given: the local date is read later";
}

TEST(CommandLineTest, AcceptsEveryRealDay) {
  struct Case {
    const char* text;
    CalendarDate date;
  };
  // 2024 is a leap year by the rule of 4 and 2000 by the rule of 400.
  const Case cases[] = {
      {"2026-12-23", {2026, 12, 23}}, {"2024-02-29", {2024, 2, 29}},  {"2000-02-29", {2000, 2, 29}},
      {"0001-01-01", {1, 1, 1}},      {"9999-12-31", {9999, 12, 31}}, {"2027-01-31", {2027, 1, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Options o;
    const CommandLine cl = Parse({"--date", c.text}, o);
    ASSERT_TRUE(cl.run) << cl.message;
    EXPECT_TRUE(o.dateGiven);
    EXPECT_EQ(o.date, c.date);
    // The round trip also checks zero padding: year 1 must come back as "0001".
    EXPECT_EQ(CalendarDateText(o.date), c.text);
  }
}

// A replay brings its own scene, seed, date, pilot and frame times: options that would set them
// again are refused, naming the option, rather than ignored.
TEST(CommandLineTest, AReplayRefusesWhatItBrings) {
  // The option comes first in each row; a row may hold it alone, as with --autopilot.
  const std::vector<std::vector<std::string>> clashes = {
      {"--scene", "S3_CityToy"}, {"--seed", "3"}, {"--date", "2026-12-23"}, {"--frames", "10"},
      {"--dt", "0.01"},          {"--autopilot"}, {"--script", "run.json"}, {"--record", "x.twr"},
  };
  for (const std::vector<std::string>& clash : clashes) {
    SCOPED_TRACE(clash[0]);
    std::vector<std::string> args = {"--replay", "run.twr"};
    args.insert(args.end(), clash.begin(), clash.end());
    Options o;
    const CommandLine cl = Parse(args, o);
    EXPECT_FALSE(cl.run);
    EXPECT_EQ(cl.exitCode, kExitUsage);
    EXPECT_NE(cl.message.find(clash[0]), std::string::npos) << cl.message;
  }
  // Options that do not overlap with the recording still combine with --replay.
  Options o;
  EXPECT_TRUE(Parse({"--replay", "run.twr", "--headless", "--data-dir", "/tmp/x"}, o).run);
}

// Help does not run the game yet is no error, so a caller needs exitCode as well as run to tell it
// from a refusal.
TEST(CommandLineTest, HelpExitsWithZeroAndListsTheOptions) {
  Options o;
  const CommandLine cl = Parse({"--help"}, o);
  EXPECT_FALSE(cl.run);
  EXPECT_EQ(cl.exitCode, 0);
  EXPECT_NE(cl.message.find("--seed"), std::string::npos);
}

}  // namespace
}  // namespace tinwing::test
