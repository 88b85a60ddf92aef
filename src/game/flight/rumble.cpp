/*
 * Turns two game moments into controller rumbles. Both pass through one helper that reads the
 * stored switch on each call, so a changed setting applies from the next rumble.
 */
#include "game/flight/rumble.h"

#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

void RumbleIfOn(World& world, float low, float high, int milliseconds) {
  if (!ReadSwitch(world.store(), Prefs::RumbleOn, true)) return;
  world.input().Rumble(low, high, milliseconds);
}

}  // namespace

void RumbleForCrash(World& world) { RumbleIfOn(world, 1.0f, 0.8f, 450); }

void RumbleForPowerUp(World& world) { RumbleIfOn(world, 0.0f, 0.5f, 150); }

}  // namespace tinwing::game
