/*
 * Forwards each call to the Simulation of the given world, looked up afresh every time, so no
 * pointer to it is kept between calls. Without that subsystem the queries answer false or 0, and a
 * step does nothing.
 */
#include "engine/backends/bullet/simulation_access.h"

#include "engine/backends/bullet/simulation.h"
#include "platform/world.h"

namespace tinwing::physics_detail {

namespace {
Simulation* Of(const World& world) { return world.Subsystem<Simulation>(); }
}  // namespace

bool HasPhysics(const World& world) { return Of(world) != nullptr; }

uint64_t StepCount(const World& world) {
  Simulation* s = Of(world);
  return s ? s->stepCount() : 0;
}

void StepOnce(World& world, float dt) {
  if (Simulation* s = Of(world)) s->PhysicsStep(dt);
}

int BulletObjectCount(const World& world) {
  Simulation* s = Of(world);
  return s ? s->objectCount() : 0;
}

int ManifoldCount(const World& world) {
  Simulation* s = Of(world);
  return s ? s->manifoldCount() : 0;
}

int OverlappingPairCount(const World& world) {
  Simulation* s = Of(world);
  return s ? s->pairCount() : 0;
}

}  // namespace tinwing::physics_detail
