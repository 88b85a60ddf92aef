// Where the game looks for its files when the command line does not say.
#pragma once

#include <cstdint>
#include <string>

namespace tinwing {

// Directory holding the running binary ("." if it cannot be found).
std::string BinaryDir();
// <binary dir>/content, where the build links the repository's content; else, for an installed
// game, <binary dir>/../share/tinwing/content.
std::string DefaultContentDir();
// <binary dir>/../generated, where the build writes generated sounds and clips; else, for an
// installed game, <binary dir>/../share/tinwing/generated.
std::string DefaultGeneratedDir();
// The per-user data directory: $XDG_DATA_HOME/tinwing, else ~/.local/share/tinwing, else
// ./tinwing-data when no home is known.
std::string DefaultDataDir();
// A seed from the clock, for windowed play without --seed.
uint64_t ClockSeed();

}  // namespace tinwing
