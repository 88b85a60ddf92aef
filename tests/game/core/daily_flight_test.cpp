// The daily flight's seed and the day's stored figures.
#include "game/core/daily_flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/backends/headless/memory_store.h"
#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "platform/log.h"

namespace tinwing::game::test {
namespace {

TEST(DailySeed, IsFixedForADateAndDiffersFromDayToDay) {
  // Every player's city of the day hangs on this number: it must never change.
  EXPECT_EQ(DailySeed({2026, 12, 23}), 2604143710088015586ull);
  // Neighbours across month and year ends, a leap day, and dates whose digits are swapped.
  const CalendarDate days[] = {
      {2026, 12, 23}, {2026, 12, 24}, {2026, 12, 31}, {2027, 1, 1}, {2026, 1, 31},
      {2026, 2, 1},   {2024, 2, 28},  {2024, 2, 29},  {2024, 3, 1}, {2025, 12, 31},
      {2026, 1, 12},  {2026, 12, 1},  {2026, 11, 2},  {2026, 1, 1}, {2062, 12, 23},
  };
  std::set<uint64_t> seeds;
  for (const CalendarDate& d : days) {
    SCOPED_TRACE(CalendarDateText(d));
    EXPECT_TRUE(seeds.insert(DailySeed(d)).second) << "two dates share a seed";
  }
}

TEST(DailyFigures, AreStoredPerDayOnlyWhenBeaten) {
  struct Case {
    bool stored;
    int storedValue;
    int run;
    int expected;  // the day's best afterwards
    bool warns;
  };
  const Case cases[] = {
      {false, 0, 0, 0, false},      {false, 0, 120, 120, false},  {true, 300, 120, 300, false},
      {true, 300, 300, 300, false}, {true, 300, 301, 301, false}, {true, -5, 0, 0, true},
      {true, -5, 40, 40, true},
  };
  const CalendarDate day{2026, 12, 23};
  for (const Case& c : cases) {
    MemoryPreferenceStore store;
    // Each case its own key, so that a warning given once per key is seen in each.
    const CalendarDate caseDay{2026, 12, static_cast<int>(&c - cases) + 1};
    const std::string key = DailyKey(Prefs::DailyBestPrefix, caseDay);
    SCOPED_TRACE(key + " stored " + std::to_string(c.storedValue) + " run " +
                 std::to_string(c.run));
    if (c.stored) store.SetInt(key, c.storedValue);
    const int warningsBefore = LogCount(LogLevel::Warning);
    EXPECT_EQ(RecordDailyBest(store, key, c.run), c.expected);
    EXPECT_EQ(LogCount(LogLevel::Warning) > warningsBefore, c.warns);
    const bool beaten = c.run > (c.stored ? std::max(c.storedValue, 0) : 0);
    if (beaten) {
      EXPECT_EQ(store.GetInt(key), c.run);
    } else if (c.stored) {
      EXPECT_EQ(store.GetInt(key), c.storedValue) << "nothing beaten, nothing written";
    } else {
      EXPECT_FALSE(store.HasKey(key)) << "nothing beaten, nothing written";
    }
    // Another day's key is not touched.
    EXPECT_FALSE(store.HasKey(DailyKey(Prefs::DailyBestPrefix, {2027, 1, 1})));
  }
  EXPECT_EQ(DailyKey(Prefs::DailyBestPrefix, day), "DailyBest.2026-12-23");
  EXPECT_EQ(DailyKey(Prefs::DailyCoinsPrefix, {2027, 1, 5}), "DailyCoins.2027-01-05");
}

}  // namespace
}  // namespace tinwing::game::test
