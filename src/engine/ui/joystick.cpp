// The on-screen joystick.
#include "platform/joystick.h"

#include <cmath>

#include "platform/object.h"
#include "platform/world.h"

namespace tinwing {

namespace {
float CanvasScaleOf(const Transform& t) {
  for (const Transform* p = &t; p != nullptr; p = p->parent())
    if (Canvas* c = p->object().Get<Canvas>()) return c->scaleFactor();
  return 1;
}
}  // namespace

uint32_t OnScreenJoystick::pointerEventsHandled() const {
  return PointerKindBit(PointerEventKind::Down) | PointerKindBit(PointerEventKind::Up) |
         PointerKindBit(PointerEventKind::Drag) | PointerKindBit(PointerEventKind::BeginDrag) |
         PointerKindBit(PointerEventKind::EndDrag);
}

void OnScreenJoystick::OnPointerDown(const PointerEvent& e) {
  if (held()) return;  // a second finger does not take over the stick
  pointerId_ = e.pointerId;
  Follow(e.position);
}

void OnScreenJoystick::OnDrag(const PointerEvent& e) {
  if (e.pointerId == pointerId_) Follow(e.position);
}

void OnScreenJoystick::OnPointerUp(const PointerEvent& e) {
  if (e.pointerId == pointerId_) Release();
}

void OnScreenJoystick::OnDisable() {
  // Input survives scene changes: a stick removed while held must not keep steering.
  if (held()) Release();
}

void OnScreenJoystick::Follow(Vec2 position) {
  RectPlacement* own = object().Get<RectPlacement>();
  UiRect rect = own ? own->pixelRect() : UiRect{};
  float scale = CanvasScaleOf(transform());
  float radiusPx = radius > 0 ? radius * scale : rect.width * 0.5f;
  if (!(radiusPx > 0) || !std::isfinite(radiusPx)) return;
  Vec2 d = (position - rect.Center()) / radiusPx;
  float len = d.Length();
  if (len > 1) d = d / len;
  deflection_ = Vec2(d.x, -d.y);  // screen y grows down, the axis grows up
  if (RectPlacement* h = handle.get()) h->offset = Vec2(d.x, d.y) * (radiusPx / scale);
  Input& input = world().input();
  input.SetVirtualAxis(horizontalAxis, deflection_.x);
  input.SetVirtualAxis(verticalAxis, deflection_.y);
}

void OnScreenJoystick::Release() {
  pointerId_ = kNoPointer;
  deflection_ = Vec2();
  if (RectPlacement* h = handle.get()) h->offset = Vec2();
  Input& input = world().input();
  input.SetVirtualAxis(horizontalAxis, 0);
  input.SetVirtualAxis(verticalAxis, 0);
}

}  // namespace tinwing
