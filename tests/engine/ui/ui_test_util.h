// Small builders for UI tests: a canvas at a chosen window size, placed elements, and a component
// that writes every pointer event it gets into a shared log.
#pragma once

#include <string>
#include <vector>

#include "harness/harness.h"
#include "platform/ui.h"

namespace tinwing::uitest {

// Every event of every recorder, as "Name:Kind".
inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

class Recorder : public Component, public PointerHandler {
 public:
  static constexpr const char* kTypeName = "TestRecorder";
  void OnPointerDown(const PointerEvent&) override { Note("Down"); }
  void OnPointerUp(const PointerEvent&) override { Note("Up"); }
  void OnPointerEnter(const PointerEvent&) override { Note("Enter"); }
  void OnPointerExit(const PointerEvent&) override { Note("Exit"); }
  void OnPointerClick(const PointerEvent&) override { Note("Click"); }
  void OnBeginDrag(const PointerEvent&) override { Note("BeginDrag"); }
  void OnDrag(const PointerEvent&) override { Note("Drag"); }
  void OnEndDrag(const PointerEvent&) override { Note("EndDrag"); }

 private:
  void Note(const char* kind) { EventLog().push_back(object().name() + ":" + kind); }
};

// A root canvas with reference 1920x1080 on a window of `width` x `height`.
inline Canvas& MakeCanvas(Harness& h, int width = 1920, int height = 1080) {
  h.world().screen().SetSize(width, height);
  SceneObject& root = h.world().CreateObject("Canvas");
  return *root.Add<Canvas>();
}

// A fixed-size element anchored at `anchor` of its parent, pivot at its centre.
inline SceneObject& MakeElement(Harness& h, Component& parent, const std::string& name, Vec2 offset,
                                Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
  SceneObject& o = h.world().CreateObject(name);
  o.transform().SetParent(&parent.transform(), false);
  RectPlacement* p = o.Add<RectPlacement>();
  p->anchorMin = p->anchorMax = anchor;
  p->offset = offset;
  p->size = size;
  return o;
}

// Element with an Image and a Button.
inline Button& MakeButton(Harness& h, Component& parent, const std::string& name, Vec2 offset,
                          Vec2 size = {200, 100}) {
  SceneObject& o = MakeElement(h, parent, name, offset, size);
  o.Add<Image>();
  return *o.Add<Button>();
}

// Moves the mouse to `p` with the button held or not, and runs one frame.
inline void Pointer(Harness& h, Vec2 p, bool held) {
  h.input().SetPointer(p, held);
  h.Step();
}

inline std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
  return s;
}

}  // namespace tinwing::uitest
