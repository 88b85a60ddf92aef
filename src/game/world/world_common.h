// Small helpers shared by the endless-world components: the cached lookup of the player's
// airplane and the run flag.
#pragma once

#include "game/core/constants.h"
#include "game/core/sc_manager.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game {

// The placement of the object tagged "Player", from `cache` while it lives, else found again
// (and cached); nullptr when the scene holds no such active object.
inline Transform* FindPlayer(World& world, Ref<Transform>& cache) {
  if (Transform* alive = cache.get()) return alive;
  SceneObject* found = world.FindWithTag(Tags::Player);
  cache = found ? &found->transform() : nullptr;
  return cache.get();
}

// True while a run is in progress in the current scene.
inline bool LevelStarted() { return ScManager::Instance().IsLevelStarted; }

}  // namespace tinwing::game
