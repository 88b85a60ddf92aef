/*
 * Draws two buttons, one that loads the active scene again without a fade and one that quits the
 * application.
 */
#include "game/ui/gc_game_play.h"

#include "platform/gui.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Window pixels from the top-left corner.
constexpr UiRect kRestartRect{10, 10, 150, 100};
// Starts at 120 because the button above ends at 10 + 100 = 110, which leaves a gap of 10.
constexpr UiRect kExitRect{10, 120, 150, 100};

}  // namespace

void GcGamePlay::FncBtnPress(std::string_view btnName) {
  if (btnName != "Restart") return;
  SceneLoader& scenes = world().scenes();
  scenes.Load(scenes.activeBuildIndex());
}

void GcGamePlay::OnGui() {
  if (GuiButton(world(), kRestartRect, "Restart")) FncBtnPress("Restart");
  if (GuiButton(world(), kExitRect, "Exit")) world().app().Quit();
}

}  // namespace tinwing::game
