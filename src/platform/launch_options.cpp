/*
 * Hands out one shared, modifiable LaunchOptions, built on the first call.
 */
#include "platform/launch_options.h"

namespace tinwing {

LaunchOptions& GameLaunchOptions() {
  static LaunchOptions options;
  return options;
}

}  // namespace tinwing
