// Placement of elements inside their parents at different window sizes.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ui_test_util.h"

namespace tinwing {
namespace {

TEST(LayoutTest, AnchoredElementsFollowTheWindow) {
  struct Case {
    int width, height;
    UiRect corner;   // 200x100 anchored top-right, 20 px in from both edges
    UiRect stretch;  // stretched across the bottom band with 10 px margins, 120 high
    UiRect child;    // centred in the corner element, 50x50
  };
  // Scale follows the height: 1 at 1080, 0.5 at 540 (a wider window keeps the scale).
  const Case cases[] = {
      {1920, 1080, {1700, 20, 200, 100}, {10, 950, 1900, 120}, {1775, 45, 50, 50}},
      {1280, 540, {1170, 10, 100, 50}, {5, 475, 1270, 60}, {1207.5f, 22.5f, 25, 25}},
  };
  for (const Case& c : cases) {
    Harness h;
    Canvas& canvas = uitest::MakeCanvas(h, c.width, c.height);
    SceneObject& corner = uitest::MakeElement(h, canvas, "Corner", {-20, 20}, {200, 100}, {1, 0});
    corner.Get<RectPlacement>()->pivot = {1, 0};
    SceneObject& band = h.world().CreateObject("Band");
    band.transform().SetParent(&canvas.transform(), false);
    RectPlacement* bp = band.Add<RectPlacement>();
    bp->anchorMin = {0, 1};
    bp->anchorMax = {1, 1};
    bp->pivot = {0.5f, 1};
    bp->size = {-20, 120};
    bp->offset = {0, -10};
    SceneObject& child =
        uitest::MakeElement(h, *corner.Get<RectPlacement>(), "Child", {0, 0}, {50, 50});
    h.Step();
    auto expectRect = [](const UiRect& got, const UiRect& want, const char* what) {
      EXPECT_FLOAT_EQ(got.x, want.x) << what;
      EXPECT_FLOAT_EQ(got.y, want.y) << what;
      EXPECT_FLOAT_EQ(got.width, want.width) << what;
      EXPECT_FLOAT_EQ(got.height, want.height) << what;
    };
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    expectRect(corner.Get<RectPlacement>()->pixelRect(), c.corner, "corner");
    expectRect(bp->pixelRect(), c.stretch, "band");
    expectRect(child.Get<RectPlacement>()->pixelRect(), c.child, "child");
    // On demand, after a move in code, without waiting for the next frame.
    corner.Get<RectPlacement>()->offset = {-40, 20};
    EXPECT_FLOAT_EQ(corner.Get<RectPlacement>()->ComputePixelRect().x,
                    c.corner.x - 20 * c.height / 1080.0f);
  }
}

// A fitting canvas shows its whole reference rectangle in any window: a portrait window scales
// it by its width, a wide one by its height.
TEST(LayoutTest, AFittingCanvasKeepsItsWholeLayoutInsideTheWindow) {
  struct Case {
    int width, height;
    float scale;
  } cases[] = {{1920, 1080, 1}, {1280, 720, 2 / 3.0f}, {720, 1280, 0.375f}, {3840, 1080, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Harness h;
    Canvas& canvas = uitest::MakeCanvas(h, c.width, c.height);
    canvas.fitInside = true;
    canvas.matchWidthOrHeight = 1;  // unused while fitting
    SceneObject& right = uitest::MakeElement(h, canvas, "Right", {-20, 20}, {200, 100}, {1, 0});
    right.Get<RectPlacement>()->pivot = {1, 0};
    SceneObject& left = uitest::MakeElement(h, canvas, "Left", {20, 20}, {200, 100}, {0, 0});
    left.Get<RectPlacement>()->pivot = {0, 0};
    h.Step();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), c.scale);
    const UiRect r = right.Get<RectPlacement>()->pixelRect();
    const UiRect l = left.Get<RectPlacement>()->pixelRect();
    EXPECT_FLOAT_EQ(r.x + r.width, c.width - 20 * c.scale);
    EXPECT_GE(l.x, 0);
    // 1920 reference pixels of width always fit, so two boxes 1480 apart never meet.
    EXPECT_LE(l.x + l.width, r.x);
  }
}

TEST(LayoutTest, InactiveElementsNeitherDrawNorTakeThePointer) {
  Harness h;
  Canvas& canvas = uitest::MakeCanvas(h);
  Button& below = uitest::MakeButton(h, canvas, "Below", {0, 0});
  SceneObject& panel = uitest::MakeElement(h, canvas, "Panel", {0, 0}, {400, 400});
  panel.Add<Image>();
  int clicks = 0;
  below.AddClickListener([&] { ++clicks; });
  panel.SetActive(false);
  uitest::Pointer(h, {960, 540}, true);
  uitest::Pointer(h, {960, 540}, false);
  EXPECT_EQ(clicks, 1);
  panel.SetActive(true);
  uitest::Pointer(h, {960, 540}, true);
  uitest::Pointer(h, {960, 540}, false);
  EXPECT_EQ(clicks, 1);
}

TEST(LayoutTest, HigherSortOrderCanvasIsOnTop) {
  Harness h;
  Canvas& top = uitest::MakeCanvas(h);
  top.sortOrder = 5;
  uitest::MakeElement(h, top, "Blocker", {0, 0}, {400, 400}).Add<Image>();
  Canvas& under = *h.world().CreateObject("Canvas2").Add<Canvas>();  // created later, lower order
  Button& b = uitest::MakeButton(h, under, "B", {0, 0});
  int clicks = 0;
  b.AddClickListener([&] { ++clicks; });
  uitest::Pointer(h, {960, 540}, true);
  uitest::Pointer(h, {960, 540}, false);
  EXPECT_EQ(clicks, 0);
  top.sortOrder = -1;
  uitest::Pointer(h, {960, 540}, true);
  uitest::Pointer(h, {960, 540}, false);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tinwing
