// Two immediate-mode buttons over a gameplay screen: "Restart" reloads the scene at once by its
// build index (no fade, so it starts from its own initial state), "Exit" quits. Content may also
// call its entry point "FncBtnPress" with "Restart".
#pragma once

#include <string_view>

#include "platform/component.h"

namespace tinwing::game {

class GcGamePlay : public Component {
 public:
  static constexpr const char* kTypeName = "GcGamePlay";

  void FncBtnPress(std::string_view btnName);
  void OnGui() override;

  static void Describe(TypeBuilder<GcGamePlay>& b) {
    b.Entry("FncBtnPress", EntryArgKind::String,
            [](GcGamePlay& g, const EntryArgs& a) { g.FncBtnPress(a.argument); });
  }
};

}  // namespace tinwing::game
