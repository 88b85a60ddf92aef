// The city flown into a steady stretch, for the tests that count what its frames allocate: the
// spawners' timers are paused once the scene has warmed up, and the frames after that leave time
// for what was spawned before the pause to pass.
#pragma once

#include <vector>

#include "game/world/environment_spawner.h"
#include "game/world/pickup_spawner.h"
#include "game/world/vehicle_spawner.h"
#include "platform/component.h"
#include "platform/world.h"

namespace tinwing::game {

// Switches off every component of type T in the world; returns how many there were.
template <class T>
int PauseAll(World& world) {
  int paused = 0;
  // A copy: disabling a component takes it out of the list being walked.
  const std::vector<Component*> spawners = world.FindComponentsOf(ComponentTypeOf<T>());
  for (Component* c : spawners) {
    c->SetEnabled(false);
    ++paused;
  }
  return paused;
}

struct PausedSpawners {
  int pickups = 0, vehicles = 0, environment = 0;
};

inline PausedSpawners PauseSpawners(World& world) {
  return {PauseAll<PickupSpawner>(world), PauseAll<VehicleSpawner>(world),
          PauseAll<EnvironmentSpawner>(world)};
}

}  // namespace tinwing::game
