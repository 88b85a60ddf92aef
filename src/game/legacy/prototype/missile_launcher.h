// The prototype module's copy of MissileLauncher: the same field, entry point and rules, for
// scenes written against this module.
#pragma once

#include "game/flight/missile_launcher.h"

namespace tinwing::game::prototype {

class MissileLauncher : public Component {
 public:
  static constexpr const char* kTypeName = "MissileLauncher";

  Ref<SceneObject> missile;  // the missile template

  void FncFire() { game::MissileLauncher::Fire(*this, missile); }
  void OnFrame() override {
    if (game::MissileLauncher::FireRequested(world())) FncFire();
  }
  std::string CheckFields() const override { return game::MissileLauncher::Check(*this, missile); }

  static void Describe(TypeBuilder<MissileLauncher>& b) {
    b.Field<&MissileLauncher::missile>("missile").Entry(
        "FncFire", EntryArgKind::None, [](MissileLauncher& l, const EntryArgs&) { l.FncFire(); });
  }
};

}  // namespace tinwing::game::prototype
