// Fades a trail line in and out with the pitch input: the more the player climbs (or, holding a
// phone, tilts it back), the more opaque the trail. The colour is the "_TintColor" of the line's
// own material, a transparent mid-grey when created.
//
// The input is chosen by the device: with an accelerometer, the tilt (acceleration y + 0.4,
// opaque from a climbing tilt only); without one, the named axis "Vertical" (keyboard, game pad
// or on-screen joystick), opaque with either direction. A frame with no pitch input leaves the
// colour as it was.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"

namespace tinwing::game {

class Trail : public Component {
 public:
  static constexpr const char* kTypeName = "Trail";

  // The tint's alpha (0..255) for a tilt acceleration y, or -1 when the colour stays as it is.
  static int TiltAlpha(float accelerationY);
  // The same for a value of the "Vertical" axis.
  static int AxisAlpha(float vertical);

  void OnCreate() override;
  void OnFrame() override { FncLimitedMov(); }
  void FncLimitedMov();

 private:
  LineRenderer* myLineRenderer();
  void SetAlpha(int alpha);

  Ref<LineRenderer> _myLineRenderer;
  Vec3 euler;  // kept with the component; nothing reads them
  Vec3 eulerCustom;
};

}  // namespace tinwing::game
