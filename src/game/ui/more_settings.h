// The second settings page: on / off switches for the look and feel of a run (the ghost of the
// best run, the colour-blind look, larger HUD text, reduced motion, controller rumble). Each row
// is a pair of buttons, the on one shown while the choice is on (the buttons' own lists swap
// them); the pair shown is the choice not yet stored. Opening the page (FncShowStored) shows the
// stored choices, APPLY (FncApply) stores the shown ones, CANCEL (FncShowStored again) puts the
// stored ones back.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace tinwing::game {

struct SettingSwitch {
  static constexpr const char* kTypeName = "SettingSwitch";
  std::string Key;       // the stored key: "GhostOn", "ColourBlindLook", "LargeHud", ...
  Ref<SceneObject> On;   // shown while the choice is on
  Ref<SceneObject> Off;  // shown while it is off

  static void Describe(TypeBuilder<SettingSwitch>& b) {
    b.Field<&SettingSwitch::Key>("Key").Field<&SettingSwitch::On>("On").Field<&SettingSwitch::Off>(
        "Off");
  }
};

class MoreSettings : public Component {
 public:
  static constexpr const char* kTypeName = "MoreSettings";

  std::vector<SettingSwitch> Switches;

  // Shows every stored choice (a missing key shows its default).
  void FncShowStored();
  // Stores every shown choice as 1 (on) or 0 (off).
  void FncApply();
  // The choice a row shows now; false for a key no row holds.
  bool shownChoice(const std::string& key) const;

  // Refuses a key that is not one of these settings and a row without both buttons.
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<MoreSettings>& b);
};

}  // namespace tinwing::game
