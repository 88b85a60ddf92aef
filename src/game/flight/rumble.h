// Controller rumble for the moments the player should feel: a crash and the start of a power-up.
// Each asks the input for one rumble when the "RumbleOn" setting is on (its default) and nothing
// when it is off.
#pragma once

namespace tinwing {
class World;
}

namespace tinwing::game {

// A long, strong rumble on both motors.
void RumbleForCrash(World& world);
// A short, light buzz on the high motor.
void RumbleForPowerUp(World& world);

}  // namespace tinwing::game
