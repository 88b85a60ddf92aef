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

template <class T>
void ApplyTo(const std::vector<Ref<SceneObject>>& templates, bool on) {
  for (const Ref<SceneObject>& t : templates) {
    if (!t) continue;
    if (T* look = t->Get<T>())
      look->Apply(on);
    else
      LogWarningOnce(std::string("LookSwitches.") + T::kTypeName + "." + t->name(),
                     "\"" + t->name() + "\" has no " + T::kTypeName + "; its look stays as it is");
  }
}

}  // namespace

void LookSwitches::OnStart() {
  PreferenceStore& store = world().store();
  Apply(ReadSwitch(store, Prefs::ColourBlindLook, false),
        ReadSwitch(store, Prefs::ReducedMotion, false));
}

void LookSwitches::Apply(bool colourBlindLook, bool reducedMotion) {
  ApplyTo<SafeLook>(SafeLooks, colourBlindLook);
  ApplyTo<SoftCrash>(SoftCrashes, reducedMotion);
}

}  // namespace tinwing::game
