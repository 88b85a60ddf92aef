// Keyboard and controller reach: arrows move a visible focus between the buttons of the shown
// panel, Enter presses, Escape presses the panel's back button, and the pointer hides the focus.
#include <gtest/gtest.h>

#include <string>

#include "game/ui/menu_focus.h"
#include "game/ui/ui_test_util.h"

namespace tinwing::game::test {
namespace {

// A column of three buttons; "Btn_Three" shows the "Acted" marker, "Btn_Back" is the back button
// and hides the column. An empty second panel lies on top once shown.
std::string FocusObjects() {
  const std::string stretch =
      R"({"type": "RectPlacement", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}})";
  return R"({"id": "column", "name": "Column", "components": [)" + stretch + R"(], "children": [)" +
         MenuButton("Btn_One", 0) + "," + MenuButton("Btn_Two", 1) + "," +
         MenuButton("Btn_Three", 2, R"(, "ClsGos": {"GosToShow": [{"ref": "marker"}]})") + "," +
         MenuButton("Btn_Back", 3, R"(, "ClsGos": {"GosToHide": [{"ref": "column"}]})", "back") +
         R"(]},
    {"id": "over", "name": "Over", "active": false, "components": [)" +
         stretch + R"(], "children": [)" + MenuButton("Btn_Over", 5) + R"(]},
    {"id": "frame", "name": "FocusFrame", "components": [{"type": "RectPlacement"}, {"type": "Image", "fields": {"raycastTarget": false}}]},
    {"name": "Focus", "components": [{"type": "MenuFocus", "fields": {"FocusFrame": {"ref": "frame"},
      "Panels": [{"Panel": {"ref": "column"}, "Back": {"ref": "back"}}, {"Panel": {"ref": "over"}}]}}]})";
}

void Key1(Harness& h, Key k) {
  h.input().SetKey(k, true);
  h.Step();
  h.input().SetKey(k, false);
  h.Step();
}

struct FocusMenu {
  Harness h{FixtureOptions()};
  FocusMenu() {
    EXPECT_TRUE(h.LoadSceneText(MenuScene(FocusObjects(), false), "Menu", 1)) << h.lastError();
    h.Step(2);
  }
  MenuFocus& focus() { return *h.world().FindComponent<MenuFocus>(); }
  std::string Focused() { return focus().focused() ? focus().focused()->name() : "<none>"; }
  bool FrameOn(const char* name) {
    SceneObject* frame = h.FindAny("FocusFrame");
    return frame->activeInHierarchy() && frame->transform().parent() == &h.Find(name)->transform();
  }
};

TEST(MenuFocus, HiddenUntilAKeyThenArrowsMoveAndEnterPresses) {
  FocusMenu m;
  EXPECT_FALSE(m.focus().focusVisible());
  EXPECT_FALSE(m.h.FindAny("FocusFrame")->activeInHierarchy());
  Key1(m.h, Key::Down);  // shows the focus on the first button, does not move
  EXPECT_TRUE(m.focus().focusVisible());
  EXPECT_EQ(m.Focused(), "Btn_One");
  EXPECT_TRUE(m.FrameOn("Btn_One"));
  const char* expected[] = {"Btn_Two", "Btn_Three", "Btn_Back", "Btn_Back"};
  for (const char* e : expected) {
    Key1(m.h, Key::Down);
    EXPECT_EQ(m.Focused(), e);
  }
  Key1(m.h, Key::Up);
  EXPECT_EQ(m.Focused(), "Btn_Three");
  EXPECT_TRUE(m.FrameOn("Btn_Three"));
  Key1(m.h, Key::Enter);
  EXPECT_TRUE(Acted(m.h));
}

TEST(MenuFocus, ControllerStickStepsOncePerPush) {
  FocusMenu m;
  Key1(m.h, Key::Enter);              // shows the focus
  m.h.input().SetGamepadAxes(0, -1);  // held down for several frames: one step
  m.h.Step(5);
  m.h.input().SetGamepadAxes(0, 0);
  m.h.Step();
  EXPECT_EQ(m.Focused(), "Btn_Two");
}

TEST(MenuFocus, EscapePressesTheBackButtonOfTheShownPanelOnly) {
  FocusMenu m;
  Key1(m.h, Key::Escape);
  EXPECT_FALSE(m.h.FindAny("Column")->activeSelf()) << "the back button's lists ran";
  EXPECT_FALSE(m.h.FindAny("QuitPanel")->activeSelf()) << "Escape acted once";
  // With no panel shown, Escape is the menu's own: the quit panel.
  Key1(m.h, Key::Escape);
  EXPECT_TRUE(m.h.FindAny("QuitPanel")->activeSelf());
}

TEST(MenuFocus, APanelOnTopTakesTheFocusAndThePointerHidesIt) {
  FocusMenu m;
  Key1(m.h, Key::Down);
  m.h.FindAny("Over")->SetActive(true);
  m.h.Step();
  EXPECT_EQ(m.Focused(), "Btn_Over");
  Click(m.h, "Btn_Over");
  EXPECT_FALSE(m.focus().focusVisible());
  EXPECT_FALSE(m.h.FindAny("FocusFrame")->activeInHierarchy());
  // No back button on this panel: Escape goes to the menu's quit panel.
  Key1(m.h, Key::Escape);
  EXPECT_TRUE(m.h.FindAny("QuitPanel")->activeSelf());
}

}  // namespace
}  // namespace tinwing::game::test
