/*
 * Shares one process-wide set of run figures by reference.
 */
#include "platform/run_stats.h"

namespace tinwing {

RunStats& GameRunStats() {
  // Built on first call, so static initialisation order doesn't matter.
  static RunStats stats;
  return stats;
}

}  // namespace tinwing
