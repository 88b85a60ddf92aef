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

void OnScreenJoystick::OnFrame() {
  if (held()) return;  // the pointer places the handle
  const Input& input = world().input();
  PlaceHandle({input.GetAxis(horizontalAxis), input.GetAxis(verticalAxis)});
}

void OnScreenJoystick::PlaceHandle(Vec2 d) {
  RectPlacement* h = handle.get();
  if (h == nullptr) return;
  float reach = radius;
  if (!(reach > 0)) {
    const RectPlacement* own = object().Get<RectPlacement>();
    const float scale = CanvasScaleOf(transform());
    reach = own != nullptr && scale > 0 ? 0.5f * own->pixelRect().width / scale : 0.0f;
  }
  if (!std::isfinite(reach)) reach = 0;
  // Keys held on both axes read (1, 1): the handle stays on the rim, as a held stick would.
  const float len = d.Length();
  if (len > 1) d = d / len;
  h->offset = Vec2(d.x, -d.y) * reach;  // the axis grows up, the offset down the screen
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
  PlaceHandle(deflection_);
  Input& input = world().input();
  input.SetVirtualAxis(horizontalAxis, deflection_.x);
  input.SetVirtualAxis(verticalAxis, deflection_.y);
}

void OnScreenJoystick::Release() {
  pointerId_ = kNoPointer;
  deflection_ = Vec2();
  PlaceHandle(Vec2());
  Input& input = world().input();
  input.SetVirtualAxis(horizontalAxis, 0);
  input.SetVirtualAxis(verticalAxis, 0);
}

}  // namespace tinwing
