// Small helpers shared by the endless-world components: the cached lookup of the player's
// airplane, the run flag, and what every spawner does to put a copy ahead of the airplane.
// The spawner helpers are implemented in game/world/world_common.cpp.
#pragma once

#include <string>

#include "game/core/constants.h"
#include "game/core/sc_manager.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game {

// How far ahead of the airplane (world z) spawners create what they spawn, in world units.
inline constexpr float kSpawnAhead = 200;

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

// A spawner's holder: `holder` while it lives, else a new root object named `holderName`
// (remembered in `holder`).
Transform& HolderOf(World& world, Ref<Transform>& holder, const std::string& holderName);

// Copies `original` under the spawner's holder (see HolderOf) at world x `place.x`, world y
// `place.y` and `place.z` plus kSpawnAhead ahead of the airplane (found through `player`), turned
// to `rotation`. With no airplane in the scene it logs once, naming the spawner, and copies
// nothing (nullptr).
SceneObject* CopyAheadOfPlayer(const Component& spawner, Ref<Transform>& player,
                               Ref<Transform>& holder, const std::string& holderName,
                               const SceneObject& original, Vec3 place, Quat rotation);

}  // namespace tinwing::game
