// The headless summary line: a daily flight names its day, every other run keeps its fields.
#include "app/summary.h"

#include <gtest/gtest.h>

#include <string>

namespace tinwing::test {
namespace {

TEST(SummaryLine, NamesTheDayOfADailyFlightOnly) {
  Summary s;
  s.scene = "S3_CityToy";
  s.stats.levelEnded = true;
  const std::string ordinary = SummaryLine(s);
  EXPECT_EQ(ordinary.find("daily"), std::string::npos) << ordinary;
  EXPECT_NE(ordinary.find("\"level_ended\":true,\"objects_alive\":0,"), std::string::npos)
      << ordinary;

  s.stats.daily = "2026-12-23";
  const std::string daily = SummaryLine(s);
  EXPECT_NE(daily.find("\"level_ended\":true,\"daily\":\"2026-12-23\",\"objects_alive\":0,"),
            std::string::npos)
      << daily;
  // Everything else reads as in the ordinary line.
  std::string without = daily;
  without.erase(without.find(",\"daily\""), std::string(",\"daily\":\"2026-12-23\"").size());
  EXPECT_EQ(without, ordinary);
}

}  // namespace
}  // namespace tinwing::test
