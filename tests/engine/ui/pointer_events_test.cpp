// Pointer events: which element gets which event, in what order, and nothing for removed ones.
#include <gtest/gtest.h>

#include "engine/ui/ui_test_util.h"

namespace tinwing {
namespace {

using uitest::EventLog;
using uitest::Joined;
using uitest::Pointer;
using uitest::Recorder;

class PointerEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventLog().clear();
    canvas = &uitest::MakeCanvas(h);
    // Two buttons side by side: A centred at (760, 540), B at (1160, 540), each 200 x 100.
    a = &uitest::MakeButton(h, *canvas, "A", {-200, 0});
    b = &uitest::MakeButton(h, *canvas, "B", {200, 0});
    a->object().Add<Recorder>();
    b->object().Add<Recorder>();
    Pointer(h, {10, 10}, false);  // start away from everything
    EventLog().clear();
  }
  Harness h;
  Canvas* canvas = nullptr;
  Button* a = nullptr;
  Button* b = nullptr;
};

TEST_F(PointerEventsTest, ClickSendsDownUpClickInOrderToThatButtonOnly) {
  int clicks = 0, clicksB = 0;
  a->AddClickListener([&] { ++clicks; });
  b->AddClickListener([&] { ++clicksB; });
  Pointer(h, {760, 540}, true);
  EXPECT_EQ(a->state(), ButtonState::Pressed);
  Pointer(h, {760, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "A:Enter A:Down A:Up A:Click");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicksB, 0);
  EXPECT_EQ(a->state(), ButtonState::Highlighted);  // the mouse still hovers it
  EXPECT_EQ(b->state(), ButtonState::Normal);
  EXPECT_TRUE(PointerOverUi(h.world()));
  Pointer(h, {10, 10}, false);
  EXPECT_EQ(a->state(), ButtonState::Selected);
  EXPECT_FALSE(PointerOverUi(h.world()));
}

TEST_F(PointerEventsTest, ElementOnTopSwallowsThePointerButALabelDoesNot) {
  // A later sibling covering A is drawn over it and takes the pointer; it has no handler.
  SceneObject& cover = uitest::MakeElement(h, *canvas, "Cover", {-200, 0}, {300, 300});
  cover.Add<Image>()->color = Color(0, 0, 0, 0);  // invisible still blocks
  // A label over B lets the pointer through.
  uitest::MakeElement(h, *canvas, "Label", {200, 0}, {300, 300}).Add<Text>()->text = "B";
  Pointer(h, {760, 540}, true);
  Pointer(h, {760, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "");
  EXPECT_TRUE(PointerOverUi(h.world()));
  Pointer(h, {1160, 540}, true);
  Pointer(h, {1160, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "B:Enter B:Down B:Up B:Click");
}

TEST_F(PointerEventsTest, EventsFromAChildGoUpToTheNearestHandler) {
  // An image child of A (its icon) is hit first; A handles the events.
  SceneObject& icon = uitest::MakeElement(h, *a, "Icon", {0, 0}, {50, 50});
  icon.Add<Image>();
  Pointer(h, {760, 540}, true);
  Pointer(h, {765, 540}, false);  // a small slip is no drag
  EXPECT_EQ(Joined(EventLog()), "A:Enter A:Down A:Up A:Click");
}

TEST_F(PointerEventsTest, DragOutsideAndBackSendsExitAndEnter) {
  Pointer(h, {760, 540}, true);
  EXPECT_EQ(a->state(), ButtonState::Pressed);
  Pointer(h, {760, 800}, true);  // off every element
  EXPECT_EQ(a->state(), ButtonState::Normal);
  Pointer(h, {760, 545}, true);
  Pointer(h, {760, 545}, false);
  EXPECT_EQ(Joined(EventLog()),
            "A:Enter A:Down A:Exit A:BeginDrag A:Drag A:Enter A:Drag A:Up A:Click A:EndDrag");
}

TEST_F(PointerEventsTest, ReleaseOnAnotherElementIsNoClick) {
  Pointer(h, {760, 540}, true);
  Pointer(h, {1160, 540}, true);
  Pointer(h, {1160, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "A:Enter A:Down A:Exit B:Enter A:BeginDrag A:Drag A:Up A:EndDrag");
  EXPECT_NE(a->state(), ButtonState::Selected);
}

TEST_F(PointerEventsTest, ButtonNotInteractableShowsDisabledAndGetsNoEvents) {
  int clicks = 0;
  a->AddClickListener([&] { ++clicks; });
  a->interactable = false;
  Pointer(h, {760, 540}, true);
  Pointer(h, {760, 540}, false);
  EXPECT_EQ(a->state(), ButtonState::Disabled);
  EXPECT_EQ(Joined(EventLog()), "");
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(PointerOverUi(h.world()));  // still takes the pointer from the world
}

TEST_F(PointerEventsTest, TouchesAreSeparatePointers) {
  // Finger 1 holds A while finger 2 taps B.
  h.input().SetTouches({Touch{1, TouchPhase::Began, {760, 540}, {}}});
  h.Step();
  h.input().SetTouches({Touch{1, TouchPhase::Stationary, {760, 540}, {}},
                        Touch{2, TouchPhase::Began, {1160, 540}, {}}});
  h.Step();
  h.input().SetTouches({Touch{1, TouchPhase::Stationary, {760, 540}, {}},
                        Touch{2, TouchPhase::Ended, {1160, 540}, {}}});
  h.Step();
  EXPECT_EQ(a->state(), ButtonState::Pressed);
  h.input().SetTouches({Touch{1, TouchPhase::Canceled, {760, 540}, {}}});
  h.Step();
  h.input().SetTouches({});
  h.Step();
  EXPECT_EQ(Joined(EventLog()), "A:Enter A:Down B:Enter B:Down B:Up B:Click B:Exit A:Up A:Exit");
}

TEST_F(PointerEventsTest, RemovedElementGetsNothingMore) {
  Pointer(h, {760, 540}, true);
  h.world().Destroy(a->object());
  h.Step();  // removed at the end of this frame
  Pointer(h, {760, 540}, false);
  Pointer(h, {1160, 540}, true);
  Pointer(h, {1160, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "A:Enter A:Down B:Enter B:Down B:Up B:Click");
}

TEST_F(PointerEventsTest, PressHeldAcrossASceneChangeReachesNothingInTheNewScene) {
  Pointer(h, {760, 540}, true);
  EventLog().clear();
  ASSERT_TRUE(h.LoadSceneText(R"({"objects":[]})")) << h.lastError();
  Button& fresh = uitest::MakeButton(h, uitest::MakeCanvas(h), "Fresh", {-200, 0});
  fresh.object().Add<Recorder>();
  Pointer(h, {760, 540}, true);
  Pointer(h, {760, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "");  // the old press ends unseen
  Pointer(h, {760, 540}, true);
  Pointer(h, {760, 540}, false);
  EXPECT_EQ(Joined(EventLog()), "Fresh:Enter Fresh:Down Fresh:Up Fresh:Click");
}

}  // namespace
}  // namespace tinwing
