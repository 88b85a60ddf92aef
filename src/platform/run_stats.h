// Figures of the game's runs, written by the game and read by the headless summary line and the
// benchmarks. The world owns them (World::runStats()); header only.
#pragma once

#include <string>

namespace tinwing {

struct RunStats {
  int runs = 0;             // runs ended (collision or fall)
  float distance = 0;       // distance of the latest run
  int coins = 0;            // coins collected in this process
  int bank = 0;             // stored bank after the latest change
  bool levelEnded = false;  // the latest run has ended
  // While daily flights are flown (from the menu's DAILY FLIGHT until the menu shows again): the
  // day's date, "2026-12-23"; empty for every other run.
  std::string daily;
};

}  // namespace tinwing
