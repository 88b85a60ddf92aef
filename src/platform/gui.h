// Immediate-mode GUI: controls drawn and answered in the same call, from a component's OnGui.
// Implemented in engine/ui/gui.cpp.
// Rectangles are window pixels from the top-left corner. They are drawn over every canvas, in
// call order, and take the pointer before the canvases below them.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/ui_types.h"

namespace tinwing {

class World;

// A labelled button. True in the frame its click completes: the primary pointer went down inside
// `rect` and comes up inside it in this frame. Always false when no UI subsystem is installed.
bool GuiButton(World& world, UiRect rect, std::string_view label);
// A text label (default font, `fontSize` pixels), placed in `rect` as `align` says.
void GuiLabel(World& world, UiRect rect, std::string_view text, float fontSize = 20,
              Color color = Color::White(), TextAlign align = TextAlign::UpperLeft);

}  // namespace tinwing
