// Figures of the game's runs, written by the game and read by the headless summary line and the
// benchmarks. The world owns them (World::runStats()); header only.
#pragma once

namespace tinwing {

struct RunStats {
  int runs = 0;             // runs ended (collision or fall)
  float distance = 0;       // distance of the latest run
  int coins = 0;            // coins collected in this process
  int bank = 0;             // stored bank after the latest change
  bool levelEnded = false;  // the latest run has ended
};

}  // namespace tinwing
