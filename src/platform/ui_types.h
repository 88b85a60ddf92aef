// Small value types shared by the UI toolkit, the immediate-mode GUI and the renderer's draw list.
// Header only.
// Pixel rectangles are in window pixels: origin at the top-left corner, x to the right, y down.
#pragma once

#include "platform/reflect.h"

namespace tinwing {

struct UiRect {
  static constexpr const char* kTypeName = "UiRect";
  float x = 0, y = 0, width = 0, height = 0;  // pixels (or texture units for UV rectangles)

  // True when `p` lies inside (left and top edges included, right and bottom excluded).
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool operator==(const UiRect&) const = default;

  static void Describe(TypeBuilder<UiRect>& b) {
    b.Field<&UiRect::x>("x")
        .Field<&UiRect::y>("y")
        .Field<&UiRect::width>("width")
        .Field<&UiRect::height>("height");
  }
};

// Where a text run sits inside its rectangle.
enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAlign> {
  static constexpr const char* names[] = {
      "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
      "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight", nullptr};
};

}  // namespace tinwing
