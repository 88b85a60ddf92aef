/*
 * Switches pickup parts between their authored look and the colour-blind one, walking a template's
 * tree from the root down.
 */
#include "game/world/safe_look.h"

#include <string>

#include "platform/log.h"
#include "platform/render.h"

namespace tinwing::game {

void SafeColour::Apply(bool on) {
  MeshRenderer* renderer = object().Get<MeshRenderer>();
  if (renderer == nullptr) {
    LogWarningOnce("SafeColour.renderer." + object().name(),
                   "SafeColour on \"" + object().name() + "\" has no MeshRenderer to recolour");
    return;
  }
  // Captured only once: on a second Apply(true) the renderer already wears the look, and reading
  // again would store those colours as the authored ones.
  if (on && !kept_) {
    authoredColour_ = renderer->sharedMaterial().color;
    authoredEmission_ = renderer->sharedMaterial().emissionColor;
    kept_ = true;
  }
  // Switching off before the look was ever on leaves the material untouched.
  if (kept_) {
    Material& m = renderer->material();
    m.color = on ? Colour : authoredColour_;
    m.emissionColor = on ? Emission : authoredEmission_;
  }
  on_ = on;
}

int ApplySafeLook(SceneObject& root, bool on) {
  int changed = 0;
  if (SafeColour* colour = root.Get<SafeColour>()) {
    colour->Apply(on);
    ++changed;
  }
  if (SafeShape* shape = root.Get<SafeShape>()) {
    shape->Apply(on);
    ++changed;
  }
  Transform& t = root.transform();
  for (std::size_t i = 0; i < t.childCount(); ++i)
    changed += ApplySafeLook(t.GetChild(i)->object(), on);
  return changed;
}

}  // namespace tinwing::game
