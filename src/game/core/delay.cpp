/*
 * Stores the end time of a wait and compares the world's clock with it; without a current world
 * that clock reads 0.
 */
#include "game/core/delay.h"

#include "platform/world.h"

namespace tinwing::game {

namespace {
double GameTime() { return World::HasCurrent() ? World::Current().time().time() : 0.0; }
}  // namespace

Delay::Delay(float waitTime) : WaitTime(waitTime) { Reset(); }

void Delay::Reset() { completionTime = GameTime() + WaitTime; }

bool Delay::IsReady() const { return GameTime() >= completionTime; }

}  // namespace tinwing::game
