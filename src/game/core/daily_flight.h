// The daily flight: one city a day, the same for every player. The menu's DAILY FLIGHT starts the
// city with the day's seed; every city run until the menu shows again (FLY AGAIN included) is a
// daily run of that day, and each one starts the random source afresh from the same seed, so the
// city and its traffic depend on the date only, never on what was played before.
#pragma once

#include <cstdint>

#include "platform/calendar_date.h"
#include "platform/world.h"

namespace tinwing::game {

// The day's seed: the number yyyymmdd (20261223 for 2026-12-23) through the splitmix64
// finaliser, so that neighbouring days give unrelated seeds. Fixed: changing it changes every
// player's daily city.
uint64_t DailySeed(const CalendarDate& date);

// The runs from now on are daily flights of the launch's day (World::launchOptions().today).
void BeginDailyFlights(World& world);
// The runs from now on are ordinary ones.
void EndDailyFlights(World& world);
// Whether the run under way is a daily flight.
bool InDailyFlight(World& world);

// The per-scene callback: the city, started during daily flights, reseeds the random source
// with the day's seed before any of its components starts.
void ReseedDailyCity(World& world);

}  // namespace tinwing::game
