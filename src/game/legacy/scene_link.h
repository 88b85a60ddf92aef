// A plain way from one legacy scene to another: content buttons call its entry point "FncOpen"
// with a scene name, and the scene is loaded at once (no fade), as the legacy panels load theirs.
// An unknown name is logged and ignored; the scene stays.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/world.h"

namespace tinwing::game {

class SceneLink : public Component {
 public:
  static constexpr const char* kTypeName = "SceneLink";

  void FncOpen(std::string_view sceneName) { world().scenes().Load(sceneName); }

  static void Describe(TypeBuilder<SceneLink>& b) {
    b.Entry("FncOpen", EntryArgKind::String,
            [](SceneLink& l, const EntryArgs& a) { l.FncOpen(a.argument); });
  }
};

}  // namespace tinwing::game
