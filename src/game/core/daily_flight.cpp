/*
 * Keeps the daily-flight state as text in the run statistics: a non-empty date marks daily runs,
 * and the scene callback reseeds only while it is set.
 */
#include "game/core/daily_flight.h"

#include "game/core/constants.h"
#include "platform/log.h"

namespace tinwing::game {

uint64_t DailySeed(const CalendarDate& date) {
  // Widened before multiplying, so the sum is done in 64 bits: 20260000 + 1200 + 23 = 20261223.
  uint64_t z = static_cast<uint64_t>(date.year) * 10000 + static_cast<uint64_t>(date.month) * 100 +
               static_cast<uint64_t>(date.day);
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

void BeginDailyFlights(World& world) {
  world.runStats().daily = CalendarDateText(world.launchOptions().today);
}

void EndDailyFlights(World& world) { world.runStats().daily.clear(); }

bool InDailyFlight(World& world) { return !world.runStats().daily.empty(); }

void ReseedDailyCity(World& world) {
  // Outside the city the random sequence is left to run on.
  if (!InDailyFlight(world) || world.scenes().activeName() != Scenes::Scene1) return;
  world.random().Seed(DailySeed(world.launchOptions().today));
  LogInfo("daily flight " + world.runStats().daily + ": the city starts from the day's seed");
}

}  // namespace tinwing::game
