#include "engine/engine.h"
#include "engine/install.h"

namespace tinwing {

// TEMPORARY until the subsystem lands: registers nothing.
void InstallCoreTypes(Engine&) {}

}  // namespace tinwing
