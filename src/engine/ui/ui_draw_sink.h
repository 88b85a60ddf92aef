// Where the UI toolkit leaves the frame's draw list for the renderer. Added by
// InstallUi, so it exists headless too (the list is then built and never drawn).
// The UI subsystem fills `list` after OnGui each frame (clearing it first); the GL renderer draws
// it over the 3D image in the same frame. Reach it with world().Subsystem<UiDrawSink>().
#pragma once

#include "engine/subsystem.h"
#include "engine/ui/ui_draw_list.h"

namespace tinwing {

class UiDrawSink : public EngineSubsystem {
 public:
  UiDrawList list;  // window pixels of the current Screen size, origin top-left, y down
};

}  // namespace tinwing
