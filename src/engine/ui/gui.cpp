// Game-facing entry points of the UI subsystem.
#include "platform/gui.h"
#include "engine/ui/ui_system.h"
#include "platform/ui_events.h"
#include "platform/world.h"

namespace tinwing {

// Without a UiSystem in the world nothing is drawn and the answer is false, so callers need no
// check of their own.
bool GuiButton(World& world, UiRect rect, std::string_view label) {
  UiSystem* ui = world.Subsystem<UiSystem>();
  return ui != nullptr && ui->GuiButton(rect, label);
}

void GuiLabel(World& world, UiRect rect, std::string_view text, float fontSize, Color color,
              TextAlign align) {
  if (UiSystem* ui = world.Subsystem<UiSystem>()) ui->GuiLabel(rect, text, fontSize, color, align);
}

// Reads what the last PointerEvents pass stored; it does no hit test itself.
bool PointerOverUi(World& world) {
  UiSystem* ui = world.Subsystem<UiSystem>();
  return ui != nullptr && ui->pointerOverUi();
}

}  // namespace tinwing
