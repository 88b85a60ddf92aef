// Registers the flight component types: the player's airplane and its engine sound, tilt calibration, the cosmetic
// movers and the missiles. Called from InstallGame.
#pragma once

namespace tinwing {
class ModuleRegistrar;
}

namespace tinwing::game {

void RegisterFlightTypes(ModuleRegistrar& registrar);

}  // namespace tinwing::game
