#include "game/world/vehicle_movement.h"

#include "game/world/world_common.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {
constexpr float kSoundAhead = 10;    // the sound zone ends this far ahead of the airplane (world z)
constexpr float kSoundRightMax = 2;  // and spans (0, 2) units to its right (world x)
}  // namespace

void VehicleMovement::Describe(TypeBuilder<VehicleMovement>& b) {
  b.Field<&VehicleMovement::VehicleSound>("VehicleSound")
      .Field<&VehicleMovement::ForwardSpeed>("ForwardSpeed");
}

void VehicleMovement::OnPhysicsStep() {
  const float step = world().time().fixedDeltaTime();
  Vec3 position;
  if (RigidBody* body = myRigidbody()) {
    position = body->position();
    body->MovePosition(position + body->rotation() * Vec3::Forward() * (ForwardSpeed * step));
  } else {
    // Without a body it still drives (by its placement), but nothing can collide with it.
    LogWarningOnce(
        "VehicleMovement.body." + object().name(),
        "vehicle \"" + object().name() + "\" has no RigidBody; it moves by its placement");
    Transform& self = myTransform();
    position = self.position();
    self.SetPosition(position + self.forward() * (ForwardSpeed * step));
  }

  const bool near = LevelStarted() && NearOnTheRight(position);
  // Started once as the vehicle comes into the zone, not again in every step while it stays: a
  // restart every step would stack copies of the clip into a buzz.
  if (near && !wasNear) PlaySound();
  wasNear = near;
}

bool VehicleMovement::NearOnTheRight(Vec3 vehicle) {
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) return false;
  const Vec3 a = airplane->position();
  const float dx = vehicle.x - a.x;
  return vehicle.z - a.z < kSoundAhead && dx > 0 && dx < kSoundRightMax;
}

void VehicleMovement::PlaySound() {
  if (!VehicleSound) return;
  AudioSource* source = myAudioSource();
  if (source == nullptr) {
    LogWarningOnce("VehicleMovement.source." + object().name(),
                   "vehicle \"" + object().name() + "\" has no AudioSource; it passes silently");
    return;
  }
  source->PlayOneShot(VehicleSound);
}

}  // namespace tinwing::game
