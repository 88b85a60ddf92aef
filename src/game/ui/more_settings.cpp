/*
 * Carries each switch between the preference store and its pair of buttons. The choice not yet
 * stored has no variable of its own: it is read back from the On button's active flag. The kKnown
 * table decides which keys count, and checking, showing and storing all go through it.
 */
#include "game/ui/more_settings.h"

#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

struct KnownSwitch {
  const char* key;
  bool whenMissing;
};
// The flag is the choice shown for a key that was never stored: GhostOn starts on, LargeHud off.
constexpr KnownSwitch kKnown[] = {
    {Prefs::GhostOn, true},        {Prefs::ColourBlindLook, false}, {Prefs::LargeHud, false},
    {Prefs::ReducedMotion, false}, {Prefs::RumbleOn, true},
};

// Compares the text, not the pointers; null means that the key is not in the table.
const KnownSwitch* Known(const std::string& key) {
  for (const KnownSwitch& k : kKnown)
    if (key == k.key) return &k;
  return nullptr;
}

}  // namespace

void MoreSettings::Describe(TypeBuilder<MoreSettings>& b) {
  b.Field<&MoreSettings::Switches>("Switches")
      .Entry("FncShowStored", EntryArgKind::None,
             [](MoreSettings& m, const EntryArgs&) { m.FncShowStored(); })
      .Entry("FncApply", EntryArgKind::None,
             [](MoreSettings& m, const EntryArgs&) { m.FncApply(); });
}

std::string MoreSettings::CheckFields() const {
  for (std::size_t i = 0; i < Switches.size(); ++i) {
    const std::string at = "Switches[" + std::to_string(i) + "]";
    if (Known(Switches[i].Key) == nullptr)
      return at + ".Key: \"" + Switches[i].Key +
             "\" is not one of GhostOn, ColourBlindLook, LargeHud, ReducedMotion, RumbleOn";
    if (!Switches[i].On || !Switches[i].Off) return at + ": both On and Off must be set";
  }
  return {};
}

void MoreSettings::FncShowStored() {
  PreferenceStore& store = world().store();
  for (const SettingSwitch& s : Switches) {
    const KnownSwitch* known = Known(s.Key);
    // Skips the rows that CheckFields refuses, so the lines below need no null checks.
    if (known == nullptr || !s.On || !s.Off) continue;
    const bool on = ReadSwitch(store, known->key, known->whenMissing);
    s.On->SetActive(on);
    s.Off->SetActive(!on);
  }
}

bool MoreSettings::shownChoice(const std::string& key) const {
  // activeSelf is the button's own flag, so a hidden page does not make its choices read as off.
  for (const SettingSwitch& s : Switches)
    if (s.Key == key && s.On) return s.On->activeSelf();
  return false;
}

void MoreSettings::FncApply() {
  PreferenceStore& store = world().store();
  for (const SettingSwitch& s : Switches)
    if (Known(s.Key) != nullptr && s.On) store.SetInt(s.Key, s.On->activeSelf() ? 1 : 0);
}

}  // namespace tinwing::game
