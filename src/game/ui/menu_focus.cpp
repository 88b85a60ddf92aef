#include "game/ui/menu_focus.h"

#include <cmath>
#include <limits>

#include "game/ui/button_handler.h"
#include "platform/input.h"
#include "platform/ui_canvas.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

constexpr float kAxisEdge = 0.5f;    // an axis past this counts as a d-pad press
constexpr float kSliderStep = 0.1f;  // of the slider's range, per left or right press
constexpr float kFramePad = 14;      // reference pixels the frame stands out around its element

bool Usable(const SceneObject* o) { return o != nullptr && o->activeInHierarchy(); }

bool Focusable(const SceneObject& o) {
  if (const Button* b = o.Get<Button>()) return b->enabled() && b->interactable;
  if (const Slider* s = o.Get<Slider>()) return s->enabled() && s->interactable;
  return false;
}

Vec2 Centre(const SceneObject& o) {
  const RectPlacement* r = o.Get<RectPlacement>();
  if (r == nullptr) return {};
  const UiRect p = r->pixelRect();
  return {p.x + p.width / 2, p.y + p.height / 2};
}

}  // namespace

std::string MenuFocus::CheckFields() const {
  for (std::size_t i = 0; i < Panels.size(); ++i)
    if (!Panels[i].Panel) return "Panels[" + std::to_string(i) + "].Panel: must be set";
  return {};
}

void MenuFocus::OnStart() {
  if (FocusFrame) FocusFrame->SetActive(false);
}

const FocusPanel* MenuFocus::ShownPanel() const {
  for (auto it = Panels.rbegin(); it != Panels.rend(); ++it)
    if (Usable(it->Panel.get())) return &*it;
  return nullptr;
}

void MenuFocus::Candidates(const FocusPanel& panel, std::vector<SceneObject*>& out) const {
  std::vector<SceneObject*> stack{panel.Panel.get()};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!Usable(o) || o == FocusFrame.get()) continue;
    if (Focusable(*o)) {
      out.push_back(o);
      continue;  // a button's caption is not a second target
    }
    const Transform& t = o->transform();
    for (std::size_t i = t.childCount(); i-- > 0;) stack.push_back(&t.GetChild(i)->object());
  }
}

SceneObject* MenuFocus::FirstOf(const FocusPanel& panel) const {
  if (Usable(panel.First.get()) && Focusable(*panel.First)) return panel.First.get();
  std::vector<SceneObject*> all;
  Candidates(panel, all);
  SceneObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (SceneObject* o : all) {
    const Vec2 c = Centre(*o);
    const float score = c.y * 4 + c.x;  // top rows first, then the left
    if (score < bestScore) {
      bestScore = score;
      best = o;
    }
  }
  return best;
}

void MenuFocus::Focus(SceneObject* object) {
  focused_ = Ref<SceneObject>(object);
  PlaceFrame();
}

void MenuFocus::PlaceFrame() {
  if (!FocusFrame) return;
  SceneObject* target = focused_.get();
  const bool show = visible_ && Usable(target);
  if (show && FocusFrame->transform().parent() != &target->transform()) {
    FocusFrame->transform().SetParent(&target->transform(), false);
    if (RectPlacement* r = FocusFrame->Get<RectPlacement>()) {
      r->anchorMin = {0, 0};
      r->anchorMax = {1, 1};
      r->pivot = {0.5f, 0.5f};
      r->size = {2 * kFramePad, 2 * kFramePad};
      r->offset = {0, 0};
    }
  }
  FocusFrame->SetActive(show);
}

void MenuFocus::Move(Vec2 d) {
  const FocusPanel* panel = ShownPanel();
  if (panel == nullptr) return;
  SceneObject* from = focused_.get();
  if (!Usable(from)) {
    Focus(FirstOf(*panel));
    return;
  }
  if (Slider* s = from->Get<Slider>(); s != nullptr && d.x != 0) {
    s->SetValue(s->value() + d.x * kSliderStep * (s->maxValue() - s->minValue()));
    return;
  }
  std::vector<SceneObject*> all;
  Candidates(*panel, all);
  const Vec2 here = Centre(*from);
  SceneObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (SceneObject* o : all) {
    if (o == from) continue;
    const Vec2 v = Centre(*o) - here;
    const float along = v.x * d.x + v.y * d.y;
    if (along <= 1) continue;
    const float across = std::fabs(v.x * d.y - v.y * d.x);
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = o;
    }
  }
  if (best != nullptr) Focus(best);
}

void MenuFocus::Press(SceneObject& object) {
  // Collect first: a press may change the object's components or switch it off.
  std::vector<Component*> targets;
  for (const auto& c : object.components()) targets.push_back(c.get());
  for (Component* c : targets) {
    if (c->destroyed() || !c->enabled()) continue;
    if (auto* handler = dynamic_cast<VarnoScripts::ButtonHandler*>(c))
      handler->PressFromKeys();
    else if (auto* button = dynamic_cast<Button*>(c))
      button->OnPointerClick(PointerEvent{});
  }
}

void MenuFocus::HoldKeys(bool hold) {
  // Let go, the keys of this frame still belong to whoever held them.
  if (holdKeys_ && !hold) heldThroughFrame_ = world().time().frameCount();
  holdKeys_ = hold;
}

bool MenuFocus::keysHeld() const {
  return holdKeys_ || world().time().frameCount() == heldThroughFrame_;
}

bool MenuFocus::Back() {
  if (keysHeld()) return true;  // Escape belongs to whoever holds the keys
  const FocusPanel* panel = ShownPanel();
  if (panel == nullptr || !Usable(panel->Back.get())) return false;
  Press(*panel->Back);
  return true;
}

void MenuFocus::OnFrame() {
  const FocusPanel* panel = ShownPanel();
  SceneObject* panelObject = panel != nullptr ? panel->Panel.get() : nullptr;
  if (panelObject != shownPanel_.get()) {
    shownPanel_ = Ref<SceneObject>(panelObject);
    Focus(panel != nullptr ? FirstOf(*panel) : nullptr);
  } else if (panel != nullptr && !Usable(focused_.get())) {
    Focus(FirstOf(*panel));
  }

  Input& in = world().input();
  if (in.GetPointerButtonDown()) {
    visible_ = false;
    PlaceFrame();
  }

  const Vec2 axes{in.GetAxisRaw("Horizontal"), in.GetAxisRaw("Vertical")};
  if (keysHeld()) {
    lastAxes_ = axes;  // a key taken by the keys dialog is not a step when it is let go
    return;
  }
  // One step per frame: a key that went down (the player's steering keys, and the arrows, which
  // always work in menus), else an axis that crossed its edge.
  const auto down = [&in](KeyAction action, Key arrow) {
    return in.GetActionDown(action) || in.GetKeyDown(arrow);
  };
  Vec2 d;
  if (down(KeyAction::Left, Key::Left))
    d = {-1, 0};
  else if (down(KeyAction::Right, Key::Right))
    d = {1, 0};
  else if (down(KeyAction::Up, Key::Up))
    d = {0, -1};
  else if (down(KeyAction::Down, Key::Down))
    d = {0, 1};
  if (d.x == 0 && d.y == 0) {
    if (axes.x <= -kAxisEdge && lastAxes_.x > -kAxisEdge)
      d = {-1, 0};
    else if (axes.x >= kAxisEdge && lastAxes_.x < kAxisEdge)
      d = {1, 0};
    else if (axes.y >= kAxisEdge && lastAxes_.y < kAxisEdge)
      d = {0, -1};  // "Vertical" is up
    else if (axes.y <= -kAxisEdge && lastAxes_.y > -kAxisEdge)
      d = {0, 1};
  }
  lastAxes_ = axes;
  if (panel == nullptr) return;

  const bool enter = in.GetKeyDown(Key::Enter);
  if ((d.x != 0 || d.y != 0 || enter) && !visible_) {
    // The first key shows where the focus is; it does not act yet.
    visible_ = true;
    PlaceFrame();
    return;
  }
  if (d.x != 0 || d.y != 0) Move(d);
  if (enter && Usable(focused_.get())) Press(*focused_);
}

}  // namespace tinwing::game
