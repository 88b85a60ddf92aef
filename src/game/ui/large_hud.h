// Larger HUD text for players who read small text with effort ("LargeHud"): when the switch is
// on, each listed part of the HUD grows by `Scale` as the scene starts, its boxes with its text,
// so that nothing is cut; parts that would then run into a neighbour take a place of their own.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_canvas.h"

namespace tinwing::game {

// A part of the HUD that grows: the element and everything under it.
struct HudPart {
  static constexpr const char* kTypeName = "HudPart";
  Ref<RectPlacement> Root;
  bool Move = false;  // true: the grown part sits at `Offset` (reference pixels from its anchor)
  Vec2 Offset;
  bool Resize = false;  // true: the grown part's own box is `Size` (its text wraps to fit)
  Vec2 Size;

  static void Describe(TypeBuilder<HudPart>& b) {
    b.Field<&HudPart::Root>("Root")
        .Field<&HudPart::Move>("Move")
        .Field<&HudPart::Offset>("Offset")
        .Field<&HudPart::Resize>("Resize")
        .Field<&HudPart::Size>("Size");
  }
};

// On the HUD canvas. Reads the switch once at start; it has no per-frame hook.
class LargeHud : public Component {
 public:
  static constexpr const char* kTypeName = "LargeHud";

  float Scale = 1.4f;  // 1 to 2
  std::vector<HudPart> Parts;

  void OnStart() override;
  // Grows every part: font sizes, box sizes and the offsets inside each part times Scale; a
  // part's own offset stays (it keeps its margin to the window's edge) unless it moves, and its
  // own box is the grown one unless it is resized.
  void Grow();
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<LargeHud>& b) {
    b.Field<&LargeHud::Scale>("Scale").Field<&LargeHud::Parts>("Parts");
  }
};

}  // namespace tinwing::game
