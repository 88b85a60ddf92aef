// Figures of the game's runs in this process, written by the game and read by the headless
// summary line and the benchmarks.
#pragma once

namespace tinwing {

struct RunStats {
  int runs = 0;             // runs ended (collision or fall)
  float distance = 0;       // distance of the latest run
  int coins = 0;            // coins collected in this process
  int bank = 0;             // stored bank after the latest change
  bool levelEnded = false;  // the latest run has ended
};

// The process's figures (one per process; the game writes, the app reads).
RunStats& GameRunStats();

}  // namespace tinwing
