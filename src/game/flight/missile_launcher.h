// Fires a missile: a copy of the `missile` template in front of and slightly below the launcher
// (the point (0, -2, 10) of its own frame), turned as the launcher, whose collisions with the
// launcher's own collider are ignored. It fires when the primary pointer button goes down away
// from the UI (a press on a button or a panel is the UI's), when the fire key (Space) goes down,
// and when content calls its entry point "FncFire" (a touch button).
//
// The launcher's object must carry a collider, and the missile template a rigid body and a
// collider: a scene without them does not load.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/input.h"
#include "platform/object.h"

namespace tinwing::game {

class MissileLauncher : public Component {
 public:
  static constexpr const char* kTypeName = "MissileLauncher";
  // Fires as well as the pointer.
  static constexpr Key kFireKey = Key::Space;

  Ref<SceneObject> missile;  // the missile template

  void FncFire() { Fire(*this, missile); }
  void OnFrame() override;
  std::string CheckFields() const override { return Check(*this, missile); }

  // The rules, shared with the prototype module's copy.
  // Whether this frame's input asks for a missile.
  static bool FireRequested(World& world);
  // Creates the missile for `launcher`; returns it, or nullptr when there is no template.
  static SceneObject* Fire(Component& launcher, const Ref<SceneObject>& missileTemplate);
  // The load check: "" when usable, else what is wrong ("missile: ..." for the template).
  static std::string Check(const Component& launcher, const Ref<SceneObject>& missileTemplate);

  static void Describe(TypeBuilder<MissileLauncher>& b);
};

}  // namespace tinwing::game
