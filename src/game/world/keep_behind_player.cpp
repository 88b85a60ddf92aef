/*
 * Works out a target z from the airplane in each physics step and moves the object there only if
 * that is forwards.
 */
#include "game/world/keep_behind_player.h"

#include "game/world/world_common.h"
#include "platform/physics.h"

namespace tinwing::game {

void KeepBehindPlayer::OnPhysicsStep() {
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) return;
  Transform& self = transform();
  const Vec3 here = self.position();
  const float wanted = airplane->position().z - Distance;
  // Airplane at z 100, Distance 30: wanted is 70, so an object at 65 moves and one at 72 stays.
  if (!(wanted > here.z)) return;
  const Vec3 to{here.x, here.y, wanted};
  if (RigidBody* body = object().Get<RigidBody>())
    body->MovePosition(to);
  else
    self.SetPosition(to);
}

}  // namespace tinwing::game
