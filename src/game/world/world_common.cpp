/*
 * Finds or makes a spawner's holder and places copies at a fixed distance in front of the
 * airplane.
 */
#include "game/world/world_common.h"

#include "platform/log.h"

namespace tinwing::game {

Transform& HolderOf(World& world, Ref<Transform>& holder, const std::string& holderName) {
  if (!holder) holder = &world.CreateObject(holderName).transform();
  return *holder;
}

SceneObject* CopyAheadOfPlayer(const Component& spawner, Ref<Transform>& player,
                               Ref<Transform>& holder, const std::string& holderName,
                               const SceneObject& original, Vec3 place, Quat rotation) {
  World& world = spawner.world();
  // Looked up before the holder, so a failed spawn does not leave an empty holder behind.
  Transform* airplane = FindPlayer(world, player);
  if (airplane == nullptr) {
    const std::string& type = spawner.type().name;
    const std::string& who = spawner.object().name();
    LogWarningOnce(
        type + ".player." + who,
        type + " on \"" + who + "\": no object is tagged \"Player\"; nothing is spawned");
    return nullptr;
  }
  Transform& parent = HolderOf(world, holder, holderName);
  // Only z follows the airplane; x and y are world values. With the airplane at z 50 and place.z
  // 0, the copy lands at z 250.
  const Vec3 at(place.x, place.y, airplane->position().z + kSpawnAhead + place.z);
  return &world.Copy(original, at, rotation, &parent);
}

}  // namespace tinwing::game
