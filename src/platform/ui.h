// The UI toolkit in one include: canvases and placements, widgets, pointer events, named entry
// points, the on-screen joystick and the immediate-mode GUI.
// Header only.
#pragma once

#include "platform/entry_points.h"
#include "platform/gui.h"
#include "platform/joystick.h"
#include "platform/ui_canvas.h"
#include "platform/ui_events.h"
#include "platform/ui_types.h"
#include "platform/ui_widgets.h"
