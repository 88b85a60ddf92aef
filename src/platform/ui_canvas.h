// Screen-space UI: a `Canvas` on a root object turns its hierarchy into UI elements, each placed by
// a `RectPlacement` inside its parent's rectangle. Elements are drawn in hierarchy order (a parent
// before its children, children in order), so later elements sit on top and take the pointer first.
// Implemented in engine/ui/ui_layout.cpp.
//
// Placement units are reference pixels: the canvas scales them by `scaleFactor()`, which matches
// the reference resolution to the window (by height by default). Anchors and pivots are fractions
// of a rectangle with (0, 0) at its top-left corner and (1, 1) at its bottom-right; offsets grow to
// the right and down, like window pixels.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui_types.h"

namespace tinwing {

// The root of a screen-space UI. Its rectangle is the whole window.
class Canvas : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";

  // Size the layout is authored for, in reference pixels (default 1920 x 1080).
  Vec2 referenceResolution{1920, 1080};
  // 0 matches the window width, 1 its height (default), values between blend the two
  // logarithmically.
  float matchWidthOrHeight = 1;
  // true: the whole reference rectangle fits inside the window, scaled by the smaller of the
  // width and height ratios (matchWidthOrHeight is then unused), so a layout made for a wide
  // window is not cut off in a narrow one. Default false.
  bool fitInside = false;
  // Canvases with a higher order are drawn later and take the pointer first; equal orders go by
  // creation. Default 0.
  int sortOrder = 0;

  // Window pixels per reference pixel, from the current window size. Always > 0.
  float scaleFactor() const;

  static void Describe(TypeBuilder<Canvas>& b) {
    b.Field<&Canvas::referenceResolution>("referenceResolution")
        .Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight")
        .Field<&Canvas::fitInside>("fitInside")
        .Field<&Canvas::sortOrder>("sortOrder");
  }
};

// Where a UI element sits inside its parent's rectangle. An object under a canvas without one
// fills its parent's rectangle.
//
// The anchors mark a box inside the parent (fractions of its size). With both anchors equal the
// element has a fixed size (`size`); with them apart it stretches with the parent and `size` is
// added to the anchor box. The `pivot` (fraction of the element's own size) is the point placed at
// the anchor point plus `offset`.
class RectPlacement : public Component {
 public:
  static constexpr const char* kTypeName = "RectPlacement";

  Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent, (0,0) top-left
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};  // fraction of the element's own size, (0,0) top-left
  Vec2 size{100, 100};     // reference pixels, added to the anchor box's size
  Vec2 offset{0, 0};       // reference pixels from the anchor point to the pivot, y down

  // The rectangle in window pixels from the latest layout (done each frame before pointer events
  // and again before drawing). Zero-sized until the element has been laid out once.
  UiRect pixelRect() const { return pixelRect_; }
  // Lays out the element's canvas now and returns the fresh rectangle (for code that moved
  // placements in this frame and needs the result at once).
  UiRect ComputePixelRect();

  // Engine side: written by the layout pass.
  void SetPixelRect(UiRect r) { pixelRect_ = r; }

  static void Describe(TypeBuilder<RectPlacement>& b) {
    b.Field<&RectPlacement::anchorMin>("anchorMin")
        .Field<&RectPlacement::anchorMax>("anchorMax")
        .Field<&RectPlacement::pivot>("pivot")
        .Field<&RectPlacement::size>("size")
        .Field<&RectPlacement::offset>("offset");
  }

 private:
  UiRect pixelRect_;
};

// Pure layout: the rectangle of an element placed by `p` inside `parent` (window pixels) with the
// canvas scale `scale`.
UiRect PlaceRect(const RectPlacement& p, const UiRect& parent, float scale);

}  // namespace tinwing
