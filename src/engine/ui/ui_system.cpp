/*
 * Runs the UI for a frame in two passes. PointerEvents lays out the canvases, hit-tests the mouse
 * or touches against them and sends events to component handlers; Render lays out again and writes
 * the draw list. Both work from the flat element and part arrays that Layout fills in draw order,
 * so hit tests simply walk them backwards. Immediate-mode calls made between the passes queue
 * commands and button rects for Render, and those rects block the canvases under them in the next
 * pointer pass. Scene objects are remembered between frames only through Refs, which are dropped
 * when objects or scenes go away.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui/disc_texture.h"
#include "engine/ui/ui_draw_sink.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace tinwing {

namespace {

constexpr uint32_t kHoverKinds =
    PointerKindBit(PointerEventKind::Enter) | PointerKindBit(PointerEventKind::Exit);
// One mask for the whole gesture: the object that takes the drag is chosen once, as the nearest
// one that handles at least one of these kinds.
constexpr uint32_t kDragKinds = PointerKindBit(PointerEventKind::Drag) |
                                PointerKindBit(PointerEventKind::BeginDrag) |
                                PointerKindBit(PointerEventKind::EndDrag);

bool Usable(const Component& c) { return !c.destroyed() && c.activeAndEnabled(); }

bool Usable(const SceneObject* o) {
  return o != nullptr && !o->destroyed() && o->activeInHierarchy();
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// An enabled button that is not interactable closes its object to pointer events.
bool BlockedByButton(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* b = dynamic_cast<const Button*>(c.get()))
      if (Usable(*b) && !b->interactable) return true;
  return false;
}

void Call(PointerHandler& h, PointerEventKind kind, const PointerEvent& e) {
  switch (kind) {
    case PointerEventKind::Down:
      h.OnPointerDown(e);
      break;
    case PointerEventKind::Up:
      h.OnPointerUp(e);
      break;
    case PointerEventKind::Enter:
      h.OnPointerEnter(e);
      break;
    case PointerEventKind::Exit:
      h.OnPointerExit(e);
      break;
    case PointerEventKind::Click:
      h.OnPointerClick(e);
      break;
    case PointerEventKind::Drag:
      h.OnDrag(e);
      break;
    case PointerEventKind::BeginDrag:
      h.OnBeginDrag(e);
      break;
    case PointerEventKind::EndDrag:
      h.OnEndDrag(e);
      break;
  }
}

// Whether components of type `t` are of type `base` (the same, or derived and described so).
bool IsA(const ComponentType& t, const ComponentType* base) {
  for (const TypeDesc* d = &t; d != nullptr; d = d->base)
    if (d == base) return true;
  return false;
}

}  // namespace

// The type descriptions are looked up once here; IsA then compares them by address for each
// component that Layout visits.
UiSystem::UiSystem(Engine& engine)
    : engine_(engine),
      imageType_(&ComponentTypeOf<Image>()),
      rawImageType_(&ComponentTypeOf<RawImage>()),
      textType_(&ComponentTypeOf<Text>()),
      buttonType_(&ComponentTypeOf<Button>()),
      placementType_(&ComponentTypeOf<RectPlacement>()) {}

World& UiSystem::world() { return engine_.world(); }

// The list that the last Render filled: the sink's if there is one, otherwise ownList_.
const UiDrawList& UiSystem::drawList() const { return *lastList_; }

// --- Layout ---

void UiSystem::Layout() {
  elements_.clear();
  parts_.clear();
  World& w = world();
  std::vector<Canvas*>& canvases = canvases_;
  canvases.clear();
  for (Component* c : w.FindComponentsOf(ComponentTypeOf<Canvas>())) {
    auto* canvas = static_cast<Canvas*>(c);
    if (!Usable(*canvas) || canvas->object().destroyed()) continue;
    // Any canvas above makes this one nested, even a disabled one, so switching off an outer
    // canvas also hides the canvases inside it.
    bool nested = false;
    for (Transform* p = canvas->transform().parent(); p != nullptr && !nested; p = p->parent())
      nested = p->object().Get<Canvas>() != nullptr;
    if (!nested) canvases.push_back(canvas);  // a nested canvas is laid out as part of its parent
  }
  // Stable insertion sort by sort order: a handful of canvases, and std::stable_sort would
  // allocate a buffer every frame.
  for (std::size_t i = 1; i < canvases.size(); ++i)
    for (std::size_t j = i; j > 0 && canvases[j]->sortOrder < canvases[j - 1]->sortOrder; --j)
      std::swap(canvases[j], canvases[j - 1]);
  const Screen& screen = w.screen();
  UiRect full{0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())};
  for (Canvas* canvas : canvases) {
    float scale = canvas->scaleFactor();
    Visit(canvas->object(), full, scale, 0, true);
  }
}

// Adds the object and then its children, so a parent is drawn before, and therefore under, its
// descendants. An unusable object ends the walk: nothing below it is drawn or hit, and the
// placements there keep their previous pixel rects.
void UiSystem::Visit(SceneObject& object, UiRect parentRect, float scale, float parentRotation,
                     bool isCanvas) {
  if (!Usable(&object)) return;
  Element el;
  el.object = &object;
  el.scale = scale;
  // This object's parts are all added before the recursion into its children, so they form one
  // unbroken run that firstPart and partCount describe.
  el.firstPart = static_cast<uint32_t>(parts_.size());
  RectPlacement* placement = nullptr;
  // One pass over the components with cheap type tests; drawing and hit tests use the result.
  for (const auto& c : object.components()) {
    if (c->destroyed()) continue;
    const ComponentType& t = c->type();
    // The first live placement counts, whether enabled or not; the enabled test below is only for
    // parts.
    if (placement == nullptr && IsA(t, placementType_)) {
      placement = static_cast<RectPlacement*>(c.get());
      continue;
    }
    Part part{Part::Kind::Image, c.get()};
    if (IsA(t, imageType_))
      part.kind = Part::Kind::Image;
    else if (IsA(t, rawImageType_))
      part.kind = Part::Kind::RawImage;
    else if (IsA(t, textType_))
      part.kind = Part::Kind::Text;
    else if (IsA(t, buttonType_))
      part.kind = Part::Kind::Button;
    else
      continue;
    if (!c->enabled()) continue;
    // Only enabled graphics make an element hittable. A button whose object has no such graphic is
    // reached only through a child that is hit and passes the event up.
    if (part.kind != Part::Kind::Button && static_cast<const UiGraphic*>(c.get())->raycastTarget)
      el.raycast = true;
    parts_.push_back(part);
  }
  el.partCount = static_cast<uint32_t>(parts_.size()) - el.firstPart;
  el.rect = parentRect;
  // The canvas itself covers the window, whatever placement it carries.
  if (placement != nullptr && isCanvas) placement->SetPixelRect(el.rect);
  if (placement != nullptr && !isCanvas) {
    el.rect = PlaceRect(*placement, parentRect, scale);
    placement->SetPixelRect(el.rect);
  }
  // UI elements turn only in the screen plane, so turns add up along the hierarchy.
  Transform& t = object.transform();
  el.rotation = parentRotation;
  if (!isCanvas && !(t.localRotation() == Quat::Identity())) {
    // Angles above 180 become negative turns: 350 counts as -10, so under a parent turned by 30
    // the sum is 20. Only the quads receive the turn; the rects of this element and its children
    // are worked out as if upright.
    float local = ToEuler(t.localRotation()).z;
    el.rotation += local > 180 ? local - 360 : local;
  }
  elements_.push_back(el);
  for (std::size_t i = 0; i < t.childCount(); ++i)
    Visit(t.GetChild(i)->object(), el.rect, scale, el.rotation, false);
}

// --- Pointer events ---

SceneObject* UiSystem::HitTest(Vec2 p, bool& overGui) const {
  // These are the button rects of the last rendered frame. Immediate-mode buttons are drawn over
  // the canvases, so a point inside one never reaches an element beneath it.
  overGui = std::any_of(guiRectsShown_.begin(), guiRectsShown_.end(),
                        [p](const UiRect& r) { return r.Contains(p); });
  if (overGui) return nullptr;
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->raycast && it->rect.Contains(p)) return it->object;
  return nullptr;
}

// Climbs from the hit object to the nearest one with a usable handler for any of `kinds`, so a hit
// on a label inside a clickable object gives that object. A switched-off button ends the climb
// with nullptr, which keeps its press from landing on a panel behind it.
SceneObject* UiSystem::Resolve(SceneObject* hit, uint32_t kinds) const {
  for (SceneObject* o = hit; o != nullptr;) {
    if (!Usable(o) || BlockedByButton(*o)) return nullptr;
    for (const auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()))
        if (Usable(*c) && (h->pointerEventsHandled() & kinds) != 0) return o;
    if (o->Get<Canvas>() != nullptr) return nullptr;  // events do not leave their canvas
    Transform* parent = o->transform().parent();
    o = parent ? &parent->object() : nullptr;
  }
  return nullptr;
}

// Sends one event to each handler on this object that asks for the kind; it does not climb. The
// object may be null and is checked again here, since earlier events can have disabled it after
// Resolve chose it.
void UiSystem::Deliver(SceneObject* object, PointerEventKind kind, const PointerEvent& base) {
  if (!Usable(object) || BlockedByButton(*object)) return;
  PointerEvent e = base;
  e.kind = kind;
  // Collect first: a handler may add components to the object.
  std::vector<Component*> targets;
  for (const auto& c : object->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()))
      if (Usable(*c) && (h->pointerEventsHandled() & PointerKindBit(kind)) != 0)
        targets.push_back(c.get());
  for (Component* c : targets) {
    // An earlier handler may have switched this one, its object or the whole element off.
    if (!Usable(*c) || !Usable(object)) continue;
    Call(*dynamic_cast<PointerHandler*>(c), kind, e);
  }
}

// Exit goes to the old object before Enter goes to the new one, and an unchanged target sends
// nothing. A null target means the pointer has left.
void UiSystem::SetHover(PointerState& s, SceneObject* target, const PointerEvent& e) {
  SceneObject* old = s.hover.get();
  if (old == target) return;
  s.hover = Ref<SceneObject>(target);
  if (old != nullptr) Deliver(old, PointerEventKind::Exit, e);
  if (target != nullptr) Deliver(target, PointerEventKind::Enter, e);
}

// Keeps at most one selected object, clearing the old button before marking the new one; null just
// clears.
void UiSystem::Select(SceneObject* object) {
  if (SceneObject* old = selected_.get())
    if (Button* b = old->Get<Button>()) b->SetSelected(false);
  selected_ = Ref<SceneObject>(object);
  if (object != nullptr)
    if (Button* b = object->Get<Button>()) b->SetSelected(true);
}

// Takes one pointer through one frame. The release step is separate from the press step, not an
// alternative to it, so a press and release reported in the same frame still give Down, Up and
// Click in that order.
void UiSystem::ProcessPointer(PointerState& s, const PointerInput& in) {
  // A pointer seen for the first time has no earlier position, so its delta is zero and not a jump
  // from wherever the state started.
  Vec2 delta = s.seen ? in.position - s.position : Vec2();
  s.position = in.position;
  s.seen = true;
  bool overGui = false;
  SceneObject* hit = HitTest(in.position, overGui);
  s.overUi = hit != nullptr || overGui;
  if (s.stale) {
    // Went down before the scene changed: nothing of this press reaches the new scene.
    if (!in.held || in.released || in.canceled) {
      s.stale = false;
      s.down = false;
    }
    return;
  }
  bool touch = in.id != kMousePointerId;
  PointerEvent e;
  e.pointerId = in.id;
  e.position = in.position;
  e.delta = delta;

  if (in.pressed && !s.down) {
    e.pressPosition = in.position;
    SetHover(s, Resolve(hit, kHoverKinds), e);
    s.down = true;
    s.dragging = false;
    s.pressPosition = in.position;
    s.pressedOnUi = s.overUi;
    // The three targets may be different objects: for a button inside a draggable panel, the
    // button can take Down and Click while the panel takes the drag. They stay fixed until
    // release, wherever the pointer goes.
    s.press = Ref<SceneObject>(Resolve(hit, PointerKindBit(PointerEventKind::Down)));
    s.click = Ref<SceneObject>(Resolve(hit, PointerKindBit(PointerEventKind::Click)));
    s.drag = Ref<SceneObject>(Resolve(hit, kDragKinds));
    // A press anywhere but on the selected object's own click target clears the selection; a new
    // selection waits for a completed click.
    if (selected_.get() != nullptr && selected_.get() != s.click.get()) Select(nullptr);
    Deliver(s.press.get(), PointerEventKind::Down, e);
  } else if (s.down) {
    e.pressPosition = s.pressPosition;
    SetHover(s, Resolve(hit, kHoverKinds), e);
    if (SceneObject* drag = s.drag.get()) {
      if (!s.dragging) {
        bool atOnce = false;
        for (const auto& c : drag->components())
          if (auto* h = dynamic_cast<PointerHandler*>(c.get()))
            atOnce = atOnce || (Usable(*c) && h->dragsAtOnce());
        // Measured from the press position, not from the last frame, so ten steps of one pixel
        // count as ten. A handler that drags at once skips the threshold but still needs some
        // movement.
        Vec2 travel = in.position - s.pressPosition;
        if ((atOnce && !(delta == Vec2())) || travel.Length() >= kDragThreshold) {
          s.dragging = true;
          e.dragging = true;
          Deliver(drag, PointerEventKind::BeginDrag, e);
        }
      }
      e.dragging = s.dragging;
      // The Ref is read again because BeginDrag may have changed it. The frame that starts the
      // drag can therefore send both BeginDrag and Drag.
      if (s.dragging && !(delta == Vec2())) Deliver(s.drag.get(), PointerEventKind::Drag, e);
    }
  } else if (!touch) {
    SetHover(s, Resolve(hit, kHoverKinds), e);
  }

  // The order is Up, Click, EndDrag. A canceled pointer gets Up and EndDrag but no Click.
  if ((in.released || in.canceled) && s.down) {
    e.pressPosition = s.pressPosition;
    e.dragging = s.dragging;
    SceneObject* clickTarget = s.click.get();
    Deliver(s.press.get(), PointerEventKind::Up, e);
    // Resolved again after Up, so a handler that has just switched the target off prevents the
    // click. The pointer must be back over the target it went down on, but having dragged in
    // between does not matter.
    if (!in.canceled && clickTarget != nullptr &&
        Resolve(hit, PointerKindBit(PointerEventKind::Click)) == clickTarget) {
      Deliver(clickTarget, PointerEventKind::Click, e);
      Select(clickTarget);
    }
    if (s.dragging) Deliver(s.drag.get(), PointerEventKind::EndDrag, e);
    s.down = false;
    s.dragging = false;
    s.press.Reset();
    s.click.Reset();
    s.drag.Reset();
    // A lifted finger hovers over nothing, so its object gets Exit; the mouse keeps its hover.
    if (touch) SetHover(s, nullptr, e);
  }
}

void UiSystem::PointerEvents() {
  // Render emptied the element arrays, so hit tests need a fresh layout first.
  Layout();
  Input& input = world().input();
  if (input.GetPointerButtonDown()) {
    // Kept until Render sees the button up, so that a GuiButton call in the release frame can
    // still tell where the press began.
    guiPressPosition_ = input.pointerPosition();
    guiPressValid_ = true;
  }

  // A finger still marked down keeps touch mode on for one more pass after the touch list goes
  // empty; without that its release would never be sent.
  bool touchDown =
      std::any_of(touches_.begin(), touches_.end(), [](const auto& t) { return t.second.down; });
  if (!input.touches().empty() || touchDown) {
    // Touch mode: each finger is a pointer; the mouse (often emulated from the first touch) is
    // left out so that a tap is not seen twice.
    for (auto& [id, s] : touches_) s.seen = false;
    std::vector<int> reported;
    for (const Touch& t : input.touches()) {
      auto found = touches_.find(t.id);
      bool known = found != touches_.end();
      PointerState& s = touches_[t.id];
      // Marked down as well as stale, because the cleanup below erases entries that are not down,
      // and the next frame would then meet this finger as unknown again.
      if (!known && t.phase != TouchPhase::Began)
        s.stale = s.down = true;  // began before we looked
      PointerInput in;
      in.id = t.id;
      in.position = t.position;
      in.held = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
                t.phase == TouchPhase::Stationary;
      in.pressed = t.phase == TouchPhase::Began;
      in.released = t.phase == TouchPhase::Ended;
      in.canceled = t.phase == TouchPhase::Canceled;
      if (known) s.seen = true;  // keeps delta from the previous frame
      ProcessPointer(s, in);
      reported.push_back(t.id);
    }
    // A touch that vanished without an end counts as lifted where it was last seen.
    for (auto& [id, s] : touches_) {
      if (std::find(reported.begin(), reported.end(), id) != reported.end() || !s.down) continue;
      PointerInput in;
      in.id = id;
      in.position = s.position;
      in.released = true;
      ProcessPointer(s, in);
    }
    std::erase_if(touches_, [](const auto& t) { return !t.second.down; });
    SetHover(mouse_, nullptr, PointerEvent{});
  } else {
    PointerInput in;
    in.position = input.pointerPosition();
    in.held = input.GetPointerButton();
    // A button held while the state says up counts as a press whose start was not seen. In the
    // same way the next line treats a button no longer held as released. A click quicker than one
    // frame sets both flags, and ProcessPointer handles press and release in one call.
    in.pressed = input.GetPointerButtonDown() || (in.held && !mouse_.down);
    in.released = (input.GetPointerButtonUp() || !in.held) && (mouse_.down || in.pressed);
    ProcessPointer(mouse_, in);
  }

  // A press that began on the UI keeps counting after the pointer slides off it, so a drag that
  // leaves its widget does not start to act on the game behind.
  pointerOverUi_ =
      (mouse_.overUi && input.touches().empty()) || (mouse_.down && mouse_.pressedOnUi);
  for (const auto& [id, s] : touches_) pointerOverUi_ = pointerOverUi_ || s.overUi || s.pressedOnUi;
  // Touches that ended this frame are already erased from touches_, so their positions are tested
  // here and a tap's last frame still counts as over the UI.
  for (const Touch& t : input.touches()) {
    bool overGui = false;
    pointerOverUi_ = pointerOverUi_ || HitTest(t.position, overGui) != nullptr || overGui;
  }
}

// --- Immediate-mode GUI ---

bool UiSystem::GuiButton(UiRect rect, std::string_view label) {
  Input& input = world().input();
  Vec2 p = input.pointerPosition();
  bool over = rect.Contains(p);
  bool pressedHere = guiPressValid_ && rect.Contains(guiPressPosition_);
  Color bg{0.25f, 0.25f, 0.25f, 0.85f};
  if (over && pressedHere && input.GetPointerButton())
    bg = Color{0.12f, 0.12f, 0.12f, 0.9f};
  else if (over)
    bg = Color{0.35f, 0.35f, 0.35f, 0.9f};
  // Filled in completely before GuiLabel adds its command: that may grow the vector and leave this
  // reference dangling.
  UiDrawCommand& quad = guiCommands_.AddQuad();
  quad.quad.rect = rect;
  quad.quad.color = bg;
  GuiLabel(rect, label, std::clamp(rect.height * 0.3f, 12.0f, 32.0f), Color::White(),
           TextAlign::MiddleCenter);
  // Recorded for the hit tests of the next pointer pass. A plain GuiLabel adds no rect and lets
  // the pointer through to the canvases.
  guiRects_.push_back(rect);
  return input.GetPointerButtonUp() && pressedHere && over;
}

void UiSystem::GuiLabel(UiRect rect, std::string_view text, float fontSize, Color color,
                        TextAlign align) {
  UiDrawCommand& cmd = guiCommands_.AddText(text);
  cmd.text.rect = rect;
  cmd.text.fontSize = fontSize;
  cmd.text.color = color;
  cmd.text.align = align;
}

// --- Drawing ---

void UiSystem::BuildDrawList(UiDrawList& out) {
  // Which image shows which button's state.
  shownBy_.clear();
  // A button may show its state through an image on another object, so the pairs are gathered from
  // all parts before anything is drawn. If two buttons share an image, the first in draw order
  // wins.
  for (const Part& part : parts_)
    if (part.kind == Part::Kind::Button)
      if (const Image* img = static_cast<const Button*>(part.component)->image())
        shownBy_.emplace_back(img, static_cast<const Button*>(part.component));
  auto buttonOf = [&](const Image* img) -> const Button* {
    for (auto& [i, b] : shownBy_)
      if (i == img) return b;
    return nullptr;
  };

  // Each part adds at most one command, so this reserve covers the whole loop.
  out.commands.reserve(out.commands.size() + parts_.size());
  for (const Element& el : elements_) {
    for (uint32_t k = el.firstPart; k < el.firstPart + el.partCount; ++k) {
      const Part& part = parts_[k];
      switch (part.kind) {
        case Part::Kind::Image: {
          auto* img = static_cast<const Image*>(part.component);
          UiDrawCommand& cmd = out.AddQuad();
          cmd.quad.rect = el.rect;
          cmd.quad.color = img->color;
          cmd.quad.texture = img->sprite.get();
          if (const Button* b = buttonOf(img)) {
            // The tint multiplies the image's own colour, so 0.5 under a tint of 0.8 gives 0.4,
            // while the state sprite replaces the image's sprite outright.
            cmd.quad.color = Multiply(img->color, b->stateTint());
            cmd.quad.texture = b->stateSprite();
          }
          if (cmd.quad.texture == nullptr && img->round) cmd.quad.texture = &DiscTexture();
          cmd.quad.fillAmount = img->fillAmount();
          cmd.quad.rotationDegrees = el.rotation;
          break;
        }
        case Part::Kind::RawImage: {
          auto* raw = static_cast<const RawImage*>(part.component);
          UiDrawCommand& cmd = out.AddQuad();
          cmd.quad.rect = el.rect;
          cmd.quad.color = raw->color;
          cmd.quad.texture = raw->texture.get();
          cmd.quad.uv = raw->uvRect;
          cmd.quad.rotationDegrees = el.rotation;
          break;
        }
        case Part::Kind::Text: {
          auto* text = static_cast<const Text*>(part.component);
          if (text->text.empty()) break;
          UiDrawCommand& cmd = out.AddText(text->text);
          cmd.text.rect = el.rect;
          // Font sizes are in canvas units while el.rect is already in pixels: size 24 at scale
          // 1.5 draws at 36 pixels.
          cmd.text.fontSize = text->fontSize * el.scale;
          cmd.text.color = text->color;
          cmd.text.align = text->align;
          cmd.text.font = text->font.get();
          break;
        }
        case Part::Kind::Button:
          break;
      }
    }
  }
}

// Replaces any message still showing, along with its remaining time. SceneUnloading leaves it
// alone.
void UiSystem::ShowMessage(std::string text, float seconds) {
  message_ = std::move(text);
  messageSecondsLeft_ = seconds;
}

void UiSystem::AddMessage(UiDrawList& list) {
  if (message_.empty()) return;
  // Unscaled time, so the message also runs out while game time is slowed or stopped. The frame's
  // time comes off before drawing, so a duration no longer than one frame shows nothing.
  messageSecondsLeft_ -= world().time().unscaledDeltaTime();
  if (messageSecondsLeft_ <= 0) {
    message_.clear();
    return;
  }
  const float width = static_cast<float>(world().screen().width());
  constexpr float kFontSize = 18, kMargin = 12;
  UiDrawCommand& banner = list.AddQuad();
  // The height is 18 * 4 + 2 * 12 = 96 pixels, which leaves 72 for the text between the margins.
  banner.quad.rect = {0, 0, width, kFontSize * 4 + 2 * kMargin};
  banner.quad.color = {0.45f, 0.05f, 0.05f, 0.9f};
  UiDrawCommand& text = list.AddText(message_);
  text.text.rect = {kMargin, kMargin, width - 2 * kMargin, kFontSize * 4};
  text.text.fontSize = kFontSize;
  text.text.color = Color::White();
}

// Later commands cover earlier ones: canvases first, then immediate-mode GUI, then the message on
// top.
void UiSystem::Render(float) {
  Layout();  // placements may have moved since the pointer pass
  UiDrawSink* sink = world().Subsystem<UiDrawSink>();
  UiDrawList& list = sink ? sink->list : ownList_;
  list.Clear();
  BuildDrawList(list);
  // Copied rather than moved: each list keeps its own text buffers from frame to frame.
  for (const UiDrawCommand& cmd : guiCommands_.commands) {
    if (cmd.kind == UiDrawCommand::Kind::Text)
      list.AddText(cmd.text.text).text = cmd.text;
    else
      list.commands.push_back(cmd);
  }
  guiCommands_.Clear();
  AddMessage(list);
  // Swapped, so that both keep their capacity.
  guiRectsShown_.swap(guiRects_);
  // After the swap this holds the rects of the frame before, which must go before new buttons are
  // added.
  guiRects_.clear();
  lastList_ = &list;
  // Dropped only here, after the frame's GuiButton calls have had their chance to see the release.
  if (!world().input().GetPointerButton()) guiPressValid_ = false;
  // Raw pointers: never kept past the frame's end, where objects are removed.
  elements_.clear();
  parts_.clear();
}

// --- Scene changes ---

void UiSystem::ResetPointer(PointerState& s) {
  s.hover.Reset();
  s.press.Reset();
  s.click.Reset();
  s.drag.Reset();
  s.dragging = false;
  // `down` stays true on purpose: it keeps a held mouse button from counting as a new press and a
  // held finger from being erased, until ProcessPointer sees the lift and clears both flags.
  if (s.down) s.stale = true;
}

void UiSystem::ObjectsRemoved(std::span<SceneObject* const> objects) {
  elements_.clear();
  parts_.clear();
  // Compares addresses only; nothing is read from the removed objects.
  auto removed = [&](const Ref<SceneObject>& r) {
    return r.target != nullptr &&
           std::find(objects.begin(), objects.end(), r.target) != objects.end();
  };
  // The press itself goes on: the remaining targets still get their events, and Deliver ignores
  // the ones reset here.
  auto drop = [&](PointerState& s) {
    for (Ref<SceneObject>* r : {&s.hover, &s.press, &s.click, &s.drag})
      if (removed(*r)) r->Reset();
  };
  drop(mouse_);
  for (auto& [id, s] : touches_) drop(s);
  if (removed(selected_)) selected_.Reset();
}

void UiSystem::SceneUnloading() {
  elements_.clear();
  parts_.clear();
  ResetPointer(mouse_);
  for (auto& [id, s] : touches_) ResetPointer(s);
  selected_.Reset();
  guiCommands_.Clear();
  guiRects_.clear();
  // Otherwise buttons of the old scene would still block the pointer in the first pass of the new
  // one.
  guiRectsShown_.clear();
  // A press begun in the old scene must not complete a click on a GuiButton of the new one.
  guiPressValid_ = false;
  // The lists point at textures of the old scene, which may be freed with it.
  ownList_.Clear();
  if (UiDrawSink* sink = world().Subsystem<UiDrawSink>()) sink->list.Clear();
}

}  // namespace tinwing
