// Registers the endless-world component types (pickups, traffic, scenery, clean-up, the HUD
// helpers and the autopilot) with an engine, and adds the small subsystem that puts an autopilot
// into every gameplay scene when the game was started with --autopilot. Called from InstallGame.
#pragma once

namespace tinwing {
class Engine;
}

namespace tinwing::game {

void RegisterWorldTypes(Engine& engine);

}  // namespace tinwing::game
