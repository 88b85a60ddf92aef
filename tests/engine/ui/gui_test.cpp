// Immediate-mode GUI buttons drawn from OnGui.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_util.h"

namespace tinwing {
namespace {

struct GuiUser : Component {
  static constexpr const char* kTypeName = "TestGuiUser";
  int restarts = 0, exits = 0;
  void OnGui() override {
    if (GuiButton(world(), UiRect{10, 10, 150, 100}, "Restart")) ++restarts;
    if (GuiButton(world(), UiRect{10, 120, 150, 100}, "Exit")) ++exits;
  }
};

TEST(GuiTest, ButtonIsTrueOnTheFrameItsClickCompletes) {
  Harness h;
  Canvas& canvas = uitest::MakeCanvas(h);
  // A canvas button under the GUI one: the GUI takes the pointer first.
  Button& under = uitest::MakeButton(h, canvas, "Under", {0, 0}, {2000, 2000});
  int underClicks = 0;
  under.AddClickListener([&] { ++underClicks; });
  GuiUser* gui = h.world().CreateObject("Gui").Add<GuiUser>();
  uitest::Pointer(h, {50, 50}, false);
  uitest::Pointer(h, {50, 50}, true);
  EXPECT_EQ(gui->restarts, 0);
  uitest::Pointer(h, {60, 60}, false);
  EXPECT_EQ(gui->restarts, 1);
  h.Step();
  EXPECT_EQ(gui->restarts, 1);
  // Down on Restart, up on Exit: neither.
  uitest::Pointer(h, {50, 50}, true);
  uitest::Pointer(h, {50, 150}, false);
  EXPECT_EQ(gui->restarts + gui->exits, 1);
  EXPECT_EQ(underClicks, 0);
  EXPECT_TRUE(PointerOverUi(h.world()));

  // Drawn after the canvas: last commands are the two buttons' quads and labels.
  const UiDrawList& list = h.world().Subsystem<UiSystem>()->drawList();
  ASSERT_GE(list.commands.size(), 4u);
  const UiDrawCommand& label = list.commands.back();
  EXPECT_EQ(label.kind, UiDrawCommand::Kind::Text);
  EXPECT_EQ(label.text.text, "Exit");
  EXPECT_FLOAT_EQ(label.text.rect.y, 120);
}

}  // namespace
}  // namespace tinwing
