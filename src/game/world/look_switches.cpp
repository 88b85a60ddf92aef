/*
 * Reads two stored switches at scene start and hands them to the listed templates, warning about a
 * template that lacks the needed parts and carrying on with the rest.
 */
#include "game/world/look_switches.h"

#include <string>

#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "game/world/safe_look.h"
#include "game/world/soft_crash.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// The key joins the missing part and the object's name, so templates sharing a name share one
// warning.
void Unchanged(const SceneObject& t, const char* what) {
  LogWarningOnce(std::string("LookSwitches.") + what + "." + t.name(),
                 "\"" + t.name() + "\" has no " + what + "; its look stays as it is");
}

}  // namespace

void LookSwitches::OnStart() {
  PreferenceStore& store = world().store();
  Apply(ReadSwitch(store, Prefs::ColourBlindLook, false),
        ReadSwitch(store, Prefs::ReducedMotion, false));
}

// Components are called for false as well, so they receive the off state too.
void LookSwitches::Apply(bool colourBlindLook, bool reducedMotion) {
  for (const Ref<SceneObject>& t : SafeLooks)
    if (t && ApplySafeLook(*t, colourBlindLook) == 0) Unchanged(*t, "SafeColour or SafeShape");
  for (const Ref<SceneObject>& t : SoftCrashes) {
    if (!t) continue;
    if (SoftCrash* soft = t->Get<SoftCrash>())
      soft->Apply(reducedMotion);
    else
      Unchanged(*t, SoftCrash::kTypeName);
  }
}

}  // namespace tinwing::game
