#include "game/flight/missile_trajectory.h"

#include "platform/world.h"

namespace tinwing::game {

namespace {

constexpr float kThrust = 200;
// The explosion appears this far out from the surface that was hit, and lasts this long.
constexpr float kExplosionStandOff = 5;
constexpr float kExplosionSeconds = 2;

}  // namespace

void MissileTrajectory::Push(Component& missile) {
  // Checked at load; a body removed since leaves the missile drifting.
  if (RigidBody* body = missile.object().Get<RigidBody>())
    body->AddForce(body->rotation() * Vec3::Forward() * kThrust);
}

void MissileTrajectory::Hit(Component& missile, const Collision& collision,
                            const Ref<SceneObject>& explosionTemplate) {
  World& world = missile.world();
  if (missile.object().destroyed()) return;  // a second contact in the same step
  const Vec3 at = collision.contacts.empty()
                      ? missile.transform().position()
                      : collision.contacts.front().point +
                            collision.contacts.front().normal * kExplosionStandOff;
  if (explosionTemplate) {
    SceneObject& blast = world.Copy(*explosionTemplate, at, Quat());
    world.Destroy(blast, kExplosionSeconds);
  }
  if (collision.other != nullptr && collision.other->CompareTag(kTargetTag))
    world.Destroy(*collision.other);
  world.Destroy(missile.object());
}

std::string MissileTrajectory::Check(const Component& missile,
                                     const Ref<SceneObject>& explosionTemplate) {
  if (!explosionTemplate) return "explosion: no explosion template is set";
  if (missile.object().Get<RigidBody>() == nullptr)
    return "the missile \"" + missile.object().name() + "\" has no RigidBody to fly with";
  return {};
}

}  // namespace tinwing::game
