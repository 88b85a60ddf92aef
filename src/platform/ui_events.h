// Pointer events of the UI toolkit. Once per frame, after physics and before OnFrame, the UI
// finds the topmost element under each pointer (mouse, or each touch) across all canvases and
// sends it events. An element is hit through its drawn parts (an enabled Image, RawImage or Text
// with `raycastTarget` set); the event then goes to the nearest object from the hit one up
// through its parents that has a component handling that kind, and to every such component on
// it. An element on top with no handler swallows the pointer.
// Delivered by engine/ui/ui_system.cpp.
//
// A component receives events by also deriving from PointerHandler:
//   class Knob : public Component, public PointerHandler {
//     void OnPointerClick(const PointerEvent& e) override { ... }
//   };
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace tinwing {

class World;
class SceneObject;

enum class PointerEventKind : int { Down, Up, Enter, Exit, Click, Drag, BeginDrag, EndDrag };

// Bit of a kind in a mask of kinds.
constexpr uint32_t PointerKindBit(PointerEventKind k) { return 1u << static_cast<int>(k); }
constexpr uint32_t kAllPointerEvents = 0xFFu;

// Id of the mouse pointer; touches use their own ids (0 and up).
constexpr int kMousePointerId = -1;

struct PointerEvent {
  PointerEventKind kind = PointerEventKind::Down;
  int pointerId = kMousePointerId;
  Vec2 position;          // window pixels, top-left origin, y down
  Vec2 delta;             // movement since the previous frame, pixels
  Vec2 pressPosition;     // where the pointer went down (valid while pressed and in Up / Click)
  bool dragging = false;  // a drag has begun for this press
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // Which kinds this component takes (mask of PointerKindBit); default: all. A kind it does not
  // take passes up to a parent that does.
  virtual uint32_t pointerEventsHandled() const { return kAllPointerEvents; }
  // Drags normally begin once the pointer has moved a few pixels from the press; a component that
  // follows the pointer from the first movement (sliders, joysticks) returns true.
  virtual bool dragsAtOnce() const { return false; }

  // Down and up go to the element pressed, even when the pointer has left it. Click: down and up
  // on the same element. Enter / exit: the pointer came over or left the element (touches enter
  // on down and exit on up). Drag events go to the element pressed: begin, each move, end.
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

// True when a pointer is over a UI element (or the immediate-mode GUI) in this frame, or is held
// after going down on one: world controls should then leave the pointer alone. False when no UI
// is installed.
bool PointerOverUi(World& world);

}  // namespace tinwing
