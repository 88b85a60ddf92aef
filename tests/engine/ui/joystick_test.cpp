// The on-screen joystick drives the virtual axes while held and lets go on release.
#include <gtest/gtest.h>

#include "engine/ui/ui_test_util.h"

namespace tinwing {
namespace {

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Half-size window: scale 0.5. The stick is 300x300 reference pixels at the bottom-left,
    // centred at (200, 880) reference = (100, 440) window pixels, radius 100 ref = 50 px.
    Canvas& canvas = uitest::MakeCanvas(h, 960, 540);
    SceneObject& o = uitest::MakeElement(h, canvas, "Stick", {200, -200}, {300, 300}, {0, 1});
    o.Add<Image>();
    stick = o.Add<OnScreenJoystick>();
    SceneObject& knob = uitest::MakeElement(h, *o.Get<RectPlacement>(), "Knob", {0, 0}, {80, 80});
    knob.Add<Image>();
    stick->handle = knob.Get<RectPlacement>();
    h.Step();
  }
  float H() { return h.input().virtualAxis("Horizontal"); }
  float V() { return h.input().virtualAxis("Vertical"); }
  Harness h;
  OnScreenJoystick* stick = nullptr;
};

TEST_F(JoystickTest, AxesFollowTheDragWithinTheRadiusAndReturnToZero) {
  uitest::Pointer(h, {110, 440}, true);  // 10 px right of centre
  EXPECT_NEAR(H(), 0.2f, 1e-5);
  EXPECT_NEAR(V(), 0, 1e-5);
  uitest::Pointer(h, {100, 415}, true);  // 25 px up
  EXPECT_NEAR(H(), 0, 1e-5);
  EXPECT_NEAR(V(), 0.5f, 1e-5);
  uitest::Pointer(h, {400, 440}, true);  // far right, past the element: clamped to the rim
  EXPECT_NEAR(H(), 1, 1e-5);
  EXPECT_FLOAT_EQ(stick->handle->offset.x, 100);     // reference pixels
  uitest::Pointer(h, {100 + 300, 440 + 400}, true);  // down-right beyond: unit length
  EXPECT_NEAR(H(), 0.6f, 1e-5);
  EXPECT_NEAR(V(), -0.8f, 1e-5);
  EXPECT_NEAR(h.input().GetAxisRaw("Vertical"), -0.8f, 1e-5);  // what flight control reads
  uitest::Pointer(h, {400, 840}, false);
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
  EXPECT_EQ(stick->handle->offset, Vec2());
  EXPECT_FALSE(stick->held());
}

TEST_F(JoystickTest, SecondFingerLeavesTheStickAloneAndRemovalReleasesIt) {
  h.input().SetTouches({Touch{3, TouchPhase::Began, {125, 440}, {}}});
  h.Step();
  EXPECT_NEAR(H(), 0.5f, 1e-5);
  h.input().SetTouches(
      {Touch{3, TouchPhase::Moved, {125, 440}, {}}, Touch{4, TouchPhase::Began, {75, 440}, {}}});
  h.Step();
  EXPECT_NEAR(H(), 0.5f, 1e-5);
  stick->object().SetActive(false);  // e.g. switched to tilt steering, or the scene goes
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
}

// Not held, the knob shows what the keyboard or a game pad steer (reference pixels, y down the
// screen), staying on the rim for two keys at once; the virtual axes stay untouched.
TEST_F(JoystickTest, TheKnobShowsKeyboardAndPadSteering) {
  h.input().SetGamepadAxes(0.5f, -0.25f);
  h.Step();
  EXPECT_NEAR(stick->handle->offset.x, 50, 1e-4);
  EXPECT_NEAR(stick->handle->offset.y, 25, 1e-4);
  h.input().SetGamepadAxes(0, 0);
  h.input().SetKey(Key::Up, true);
  h.input().SetKey(Key::Right, true);
  h.StepSeconds(1);  // the keyboard axes reach full deflection
  EXPECT_NEAR(stick->handle->offset.x, 70.7107f, 1e-3);
  EXPECT_NEAR(stick->handle->offset.y, -70.7107f, 1e-3);
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
  h.input().SetKey(Key::Up, false);
  h.input().SetKey(Key::Right, false);
  h.StepSeconds(1);
  EXPECT_EQ(stick->handle->offset, Vec2());
  // A pointer that holds the stick wins over the keys.
  h.input().SetKey(Key::Left, true);
  uitest::Pointer(h, {110, 440}, true);
  EXPECT_NEAR(stick->handle->offset.x, 20, 1e-4);
  uitest::Pointer(h, {110, 440}, false);
  h.input().SetKey(Key::Left, false);
}

}  // namespace
}  // namespace tinwing
