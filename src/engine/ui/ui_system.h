// The UI subsystem: lays out every canvas from the window size, delivers pointer events (frame
// step 4) and builds the frame's UI draw list after OnGui, canvases first, then the immediate-mode
// GUI. Engine-internal; game code sees platform/ui.h.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/subsystem.h"
#include "engine/ui/ui_draw_list.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui_events.h"
#include "platform/ui_types.h"

namespace tinwing {

class Engine;
class World;
class SceneObject;
class Canvas;
class Image;
class Button;

class UiSystem : public EngineSubsystem {
 public:
  explicit UiSystem(Engine& engine);

  void PointerEvents() override;
  void Render(float alpha) override;
  void ObjectsRemoved(std::span<SceneObject* const> objects) override;
  void SceneUnloading() override;

  // The list built in the latest Render: the renderer's UiDrawSink list when one is installed,
  // else a list of the subsystem's own.
  const UiDrawList& drawList() const;
  bool pointerOverUi() const { return pointerOverUi_; }

  // Immediate-mode GUI (see platform/gui.h).
  bool GuiButton(UiRect rect, std::string_view label);
  void GuiLabel(UiRect rect, std::string_view text, float fontSize, Color color,
                TextAlign align = TextAlign::UpperLeft);

  // Shows `text` in a banner across the top of the window, over everything, for `seconds` of
  // real time (engine messages such as a content error; the game has its own panels).
  void ShowMessage(std::string text, float seconds);
  const std::string& message() const { return message_; }

  // Pointer travel in window pixels before a press becomes a drag.
  static constexpr float kDragThreshold = 8;

 private:
  // A drawn or state-showing component of an element, found once per layout.
  struct Part {
    enum class Kind { Image, RawImage, Text, Button } kind = Kind::Image;
    Component* component = nullptr;
  };
  struct Element {
    SceneObject* object = nullptr;
    UiRect rect;
    float scale = 1;
    float rotation = 0;                     // degrees, counter-clockwise on screen
    uint32_t firstPart = 0, partCount = 0;  // in parts_
    bool raycast = false;                   // has a drawn part that takes the pointer
  };
  struct PointerState {
    bool down = false;
    bool stale = false;  // held across a scene change: ignored until released
    bool seen = false;   // reported this frame (touches)
    bool pressedOnUi = false;
    bool overUi = false;
    bool dragging = false;
    Vec2 position, pressPosition;
    Ref<SceneObject> hover, press, click, drag;
  };
  struct PointerInput {
    int id = kMousePointerId;
    Vec2 position;
    bool held = false;
    bool pressed = false;   // went down this frame
    bool released = false;  // came up this frame
    bool canceled = false;  // came up with no click
  };

  World& world();
  void Layout();
  void Visit(SceneObject& object, UiRect parentRect, float scale, float parentRotation,
             bool isCanvas);
  SceneObject* HitTest(Vec2 p, bool& overGui) const;
  SceneObject* Resolve(SceneObject* hit, uint32_t kinds) const;
  void Deliver(SceneObject* object, PointerEventKind kind, const PointerEvent& base);
  void ProcessPointer(PointerState& s, const PointerInput& in);
  void SetHover(PointerState& s, SceneObject* target, const PointerEvent& e);
  void Select(SceneObject* object);
  void BuildDrawList(UiDrawList& out);
  void AddMessage(UiDrawList& list);
  void ResetPointer(PointerState& s);

  Engine& engine_;
  std::vector<Element> elements_;  // this frame's layout, draw order; rebuilt before each use
  std::vector<Canvas*> canvases_;  // root canvases of this frame, reused (no allocation per frame)
  std::vector<Part> parts_;
  std::vector<std::pair<const Image*, const Button*>> shownBy_;  // scratch of BuildDrawList
  const ComponentType* imageType_;
  const ComponentType* rawImageType_;
  const ComponentType* textType_;
  const ComponentType* buttonType_;
  const ComponentType* placementType_;
  PointerState mouse_;
  std::map<int, PointerState> touches_;  // by touch id
  Ref<SceneObject> selected_;
  bool pointerOverUi_ = false;

  // Immediate-mode GUI: commands of this frame's OnGui, and the rectangles of the last drawn
  // frame (they take the pointer in the next one).
  UiDrawList guiCommands_;
  std::vector<UiRect> guiRects_, guiRectsShown_;
  Vec2 guiPressPosition_;
  bool guiPressValid_ = false;

  UiDrawList ownList_;
  UiDrawList* lastList_ = &ownList_;

  std::string message_;
  float messageSecondsLeft_ = 0;
};

}  // namespace tinwing
