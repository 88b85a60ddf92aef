/*
 * Turns input or a content call into a missile: both routes end in the same static function, which
 * copies the template and exempts the new missile from hitting its launcher. The rules take a
 * plain Component, so another component type can share them. Template and colliders are checked at
 * load yet tested again when firing, since they can be gone by then.
 */
#include "game/flight/missile_launcher.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui_events.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Where a missile starts, in the launcher's own frame: ahead and a little below.
constexpr Vec3 kLaunchPoint{0, -2, 10};

}  // namespace

void MissileLauncher::Describe(TypeBuilder<MissileLauncher>& b) {
  b.Field<&MissileLauncher::missile>("missile").Entry(
      "FncFire", EntryArgKind::None, [](MissileLauncher& l, const EntryArgs&) { l.FncFire(); });
}

bool MissileLauncher::FireRequested(World& world) {
  const Input& input = world.input();
  // The key skips the UI test, and key and pointer going down in the same frame still give one
  // missile.
  if (input.GetKeyDown(kFireKey)) return true;
  return input.GetPointerButtonDown() && !PointerOverUi(world);
}

void MissileLauncher::OnFrame() {
  if (FireRequested(world())) Fire(*this, missile);
}

SceneObject* MissileLauncher::Fire(Component& launcher, const Ref<SceneObject>& missileTemplate) {
  if (!missileTemplate) return nullptr;  // refused at load; gone since (destroyed by a script)
  Transform& self = launcher.transform();
  // The launch point turns with the launcher: unrotated and unscaled at (0, 50, 100) it gives (0,
  // 48, 110).
  SceneObject& copy =
      launcher.world().Copy(*missileTemplate, self.TransformPoint(kLaunchPoint), self.rotation());
  Collider* own = launcher.object().Get<Collider>();
  Collider* missileCollider = copy.Get<Collider>();
  if (own != nullptr && missileCollider != nullptr) IgnoreCollision(*missileCollider, *own);
  return &copy;
}

std::string MissileLauncher::Check(const Component& launcher,
                                   const Ref<SceneObject>& missileTemplate) {
  if (launcher.object().Get<Collider>() == nullptr)
    return "the launcher \"" + launcher.object().name() +
           "\" has no collider (its own missiles must be told not to hit it)";
  // This must precede the tests below, which read through the template.
  if (!missileTemplate) return "missile: no missile template is set";
  if (missileTemplate->Get<RigidBody>() == nullptr)
    return "missile: the template \"" + missileTemplate->name() + "\" has no RigidBody to fly with";
  if (missileTemplate->Get<Collider>() == nullptr)
    return "missile: the template \"" + missileTemplate->name() + "\" has no collider to hit with";
  return {};
}

}  // namespace tinwing::game
