// Two small cosmetic movers: a constant spin, and a scrolling texture on a raw UI image. Both run
// on scaled frame time, so a paused game holds them.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

// Spins its object about its own axes.
class AutoRotate : public Component {
 public:
  static constexpr const char* kTypeName = "AutoRotate";

  Vec3 RotateSpeed;  // degrees per second about the own x, y and z axes; default none

  // One frame's turn: RotateSpeed x frame time, as Euler angles about the own axes.
  void Rotate();
  void OnFrame() override { Rotate(); }

  static void Describe(TypeBuilder<AutoRotate>& b) {
    b.Field<&AutoRotate::RotateSpeed>("RotateSpeed");
  }

 private:
  Ref<Transform> myTransform;
};

// Scrolls the texture of the RawImage on its object by moving the UV rectangle. The offset grows
// without wrapping (the image repeats its texture past 0..1).
class UVRectMove : public Component {
 public:
  static constexpr const char* kTypeName = "UVRectMove";

  bool MoveUV = false;   // scrolling on or off
  float MoveXSpeed = 0;  // UV units per second along x
  float MoveYSpeed = 0;  // UV units per second along y

  void OnFrame() override;

  static void Describe(TypeBuilder<UVRectMove>& b) {
    b.Field<&UVRectMove::MoveUV>("MoveUV")
        .Field<&UVRectMove::MoveXSpeed>("MoveXSpeed")
        .Field<&UVRectMove::MoveYSpeed>("MoveYSpeed");
  }

 private:
  Ref<RawImage> myImage;
  Vec2 pos;  // current UV offset
};

}  // namespace tinwing::game
