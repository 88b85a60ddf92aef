/*
 * Multiplies the listed parts' sizes in place, once at start if the stored switch is on; a second
 * Grow would compound, 1.4 becoming 1.96.
 */
#include "game/ui/large_hud.h"

#include <cmath>

#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

void GrowTree(Transform& t, float scale, bool isRoot) {
  SceneObject& o = t.object();
  if (RectPlacement* rect = o.Get<RectPlacement>()) {
    rect->size = rect->size * scale;
    if (!isRoot) rect->offset = rect->offset * scale;
  }
  if (Text* text = o.Get<Text>()) text->fontSize *= scale;
  for (std::size_t i = 0; i < t.childCount(); ++i) GrowTree(*t.GetChild(i), scale, false);
}

}  // namespace

std::string LargeHud::CheckFields() const {
  // NaN would pass both range comparisons, hence the isfinite test.
  if (!std::isfinite(Scale) || Scale < 1 || Scale > 2) return "Scale: must be from 1 to 2";
  return {};
}

void LargeHud::OnStart() {
  if (ReadSwitch(world().store(), Prefs::LargeHud, false)) Grow();
}

void LargeHud::Grow() {
  for (const HudPart& part : Parts) {
    if (!part.Root) continue;
    GrowTree(part.Root->transform(), Scale, true);
    // Offset and Size are set after GrowTree, so they count as given, not times Scale.
    if (part.Move) part.Root->offset = part.Offset;
    if (part.Resize) part.Root->size = part.Size;
  }
}

}  // namespace tinwing::game
