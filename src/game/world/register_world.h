// Registers the endless-world component types (pickups, traffic, scenery, clean-up, the HUD
// helpers and the autopilot), and the scene callback that puts an autopilot into every gameplay
// scene when the game was started with --autopilot. Called from InstallGame.
#pragma once

namespace tinwing {
class ModuleRegistrar;
}

namespace tinwing::game {

void RegisterWorldTypes(ModuleRegistrar& registrar);

}  // namespace tinwing::game
