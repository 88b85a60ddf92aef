// The on-screen joystick: a UI element that steers through the Input virtual axes. While a
// pointer that went down on it is held, the handle follows the pointer within `radius` of the
// element's centre and the axes read the handle's offset, -1..1 (right and up positive). On
// release, or when the joystick is disabled or removed, the handle springs back and both axes
// return to 0. While no pointer holds it, the handle shows the axes as the keyboard or a game
// pad (or anything else setting them) deflect them, so the stick always shows the steering. The
// element needs a drawn part (an Image) to be hit; the handle is usually a child Image. Implemented
// in engine/ui/joystick.cpp.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/ui_canvas.h"
#include "platform/ui_events.h"

namespace tinwing {

class OnScreenJoystick : public Component, public PointerHandler {
 public:
  static constexpr const char* kTypeName = "OnScreenJoystick";

  Ref<RectPlacement> handle;  // moved by its offset; optional
  float radius = 100;         // reference pixels of full deflection; <= 0: half the element's width
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

  // Current deflection, -1..1 each (y up).
  Vec2 deflection() const { return deflection_; }
  bool held() const { return pointerId_ != kNoPointer; }

  uint32_t pointerEventsHandled() const override;
  bool dragsAtOnce() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;
  void OnFrame() override;

  static void Describe(TypeBuilder<OnScreenJoystick>& b) {
    b.Field<&OnScreenJoystick::handle>("handle")
        .Field<&OnScreenJoystick::radius>("radius")
        .Field<&OnScreenJoystick::horizontalAxis>("horizontalAxis")
        .Field<&OnScreenJoystick::verticalAxis>("verticalAxis");
  }

 private:
  static constexpr int kNoPointer = -1000;
  void Follow(Vec2 position);
  // The handle's offset for a deflection `d` (y up), in reference pixels.
  void PlaceHandle(Vec2 d);
  void Release();
  int pointerId_ = kNoPointer;
  Vec2 deflection_;
};

}  // namespace tinwing
