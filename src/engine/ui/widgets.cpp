// Image fill, button states and slider values.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

namespace tinwing {

// --- Image ---

float Image::fillAmount() const { return std::isfinite(fillAmount_) ? Clamp01(fillAmount_) : 0.0f; }

// A NaN or infinite amount is stored as 0 and anything else is clamped, so 1.7 becomes 1.
// fillAmount() checks again on reading, which covers a value that reached the field without
// passing through here.
void Image::SetFillAmount(float f) { fillAmount_ = std::isfinite(f) ? Clamp01(f) : 0.0f; }

// --- Button ---

int Button::AddClickListener(std::function<void()> listener) {
  // Ids count up and are not handed out twice, so removing with an old id cannot hit a later
  // listener.
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Button::RemoveClickListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// An explicit target wins over the Image on the button's own object. The result may be null, which
// stateSprite() allows for.
Image* Button::image() const {
  if (Image* target = targetGraphic.get()) return target;
  return object().Get<Image>();
}

// The order of the tests is the priority. Pressed needs a pointer that is both down and over the
// button: dragging off while holding shows Selected or Normal, and dragging back shows Pressed
// again.
ButtonState Button::state() const {
  if (!interactable) return ButtonState::Disabled;
  if (pressing_ > 0 && hovering_ > 0) return ButtonState::Pressed;
  if (hovering_ > 0) return ButtonState::Highlighted;
  if (selected_) return ButtonState::Selected;
  return ButtonState::Normal;
}

Color Button::stateTint() const {
  if (transition != ButtonTransition::ColorTint) return Color::White();
  switch (state()) {
    case ButtonState::Normal:
      return normalColor;
    case ButtonState::Highlighted:
      return highlightedColor;
    case ButtonState::Pressed:
      return pressedColor;
    case ButtonState::Selected:
      return selectedColor;
    case ButtonState::Disabled:
      return disabledColor;
  }
  return normalColor;
}

// The image's own sprite is the fallback, so a state with no swap sprite keeps the normal look.
// Null comes back only when there is neither.
const Texture* Button::stateSprite() const {
  Image* img = image();
  const Texture* own = img ? img->sprite.get() : nullptr;
  if (transition != ButtonTransition::SpriteSwap) return own;
  const Texture* swapped = nullptr;
  switch (state()) {
    case ButtonState::Normal:
      break;
    case ButtonState::Highlighted:
      swapped = highlightedSprite.get();
      break;
    case ButtonState::Pressed:
      swapped = pressedSprite.get();
      break;
    case ButtonState::Selected:
      swapped = selectedSprite.get();
      break;
    case ButtonState::Disabled:
      swapped = disabledSprite.get();
      break;
  }
  return swapped ? swapped : own;
}

uint32_t Button::pointerEventsHandled() const {
  return PointerKindBit(PointerEventKind::Down) | PointerKindBit(PointerEventKind::Up) |
         PointerKindBit(PointerEventKind::Enter) | PointerKindBit(PointerEventKind::Exit) |
         PointerKindBit(PointerEventKind::Click);
}

// Counts rather than flags, because several touches can be on one button: with two fingers down,
// lifting one leaves 1 and the button stays pressed. The floor of 0 matters after OnDisable has
// cleared the counts: a late Up would otherwise give -1, and the next press would only bring it
// back to 0.
void Button::OnPointerDown(const PointerEvent&) { ++pressing_; }
void Button::OnPointerUp(const PointerEvent&) { pressing_ = std::max(0, pressing_ - 1); }
void Button::OnPointerEnter(const PointerEvent&) { ++hovering_; }
void Button::OnPointerExit(const PointerEvent&) { hovering_ = std::max(0, hovering_ - 1); }

void Button::OnPointerClick(const PointerEvent&) {
  // Only the click is refused here. The press and hover counts go on being kept, so state() is
  // right as soon as the button becomes interactable again.
  if (!interactable) return;
  // Copy: a listener may add or remove listeners.
  auto listeners = listeners_;
  // A listener removed during this loop still runs this once, since the copy holds it.
  for (auto& [id, fn] : listeners)
    if (fn) fn();
  // A listener may have destroyed the button, so this is checked again before onClick runs.
  if (handleAlive() && !destroyed()) EntryPoints::Invoke(onClick, *this);
}

// The matching Exit or Up may not arrive while disabled, so the counts are cleared here; otherwise
// the button could come back looking held or hovered.
void Button::OnDisable() {
  hovering_ = 0;
  pressing_ = 0;
  selected_ = false;
}

std::string Button::CheckFields() const { return CheckEventTargets(world(), onClick, "onClick"); }

// --- Slider ---

float Slider::Clamped(float v) const {
  // Rounding can leave a range with fractional ends, hence the second clamp. With 0.4..3.7 and
  // whole numbers, 3.7 rounds to 4 and is brought back to floor(3.7) = 3, while 0.4 rounds to 0
  // and is raised to ceil(0.4) = 1.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return Clamp(v, wholeNumbers ? std::ceil(lo) : lo, wholeNumbers ? std::floor(hi) : hi);
}

void Slider::SetRange(float minValue, float maxValue) {
  if (!std::isfinite(minValue) || !std::isfinite(maxValue)) {
    LogWarning("Slider range must be finite; kept " + std::to_string(min_) + ".." +
               std::to_string(max_));
    return;
  }
  min_ = std::min(minValue, maxValue);
  max_ = std::max(minValue, maxValue);
  // Storing the present value again fits it to the new range: 8 in a range cut to 0..5 becomes 5,
  // and listeners hear of it.
  Store(value_, true);
}

void Slider::SetValue(float v) {
  if (!std::isfinite(v)) return;
  Store(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
  if (!std::isfinite(v)) return;
  Store(v, false);
}

float Slider::normalizedValue() const {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  // An empty range would divide by zero below.
  if (hi - lo <= 0) return 0;
  return Clamp01((value_ - lo) / (hi - lo));
}

// An unchanged value stops here, which also ends the recursion when a listener sets the same value
// again. value_ and the parts are updated before the listeners run, so they see the new state.
void Slider::Store(float v, bool notify) {
  float next = Clamped(v);
  if (next == value_) return;
  value_ = next;
  PlaceParts();
  if (!notify) return;
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) fn(next);
  if (handleAlive() && !destroyed()) EntryPoints::Invoke(onValueChanged, *this, next);
}

int Slider::AddValueListener(std::function<void(float)> listener) {
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Slider::RemoveValueListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// Only the horizontal anchors are written. The value 25 in 0..100 gives t = 0.25: the fill spans
// 0..0.25, and both handle anchors sit at 0.25.
void Slider::PlaceParts() {
  float t = normalizedValue();
  if (RectPlacement* fill = fillRect.get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = t;
  }
  if (RectPlacement* handle = handleRect.get()) {
    handle->anchorMin.x = t;
    handle->anchorMax.x = t;
  }
}

void Slider::OnCreate() {
  // Content may give a range in either order and a value outside it.
  if (!std::isfinite(min_)) min_ = 0;
  // Bad ends are replaced before the comparison, since NaN compares false with everything. A
  // minimum of 5 with a NaN maximum gives 5..1, then 1..5.
  if (!std::isfinite(max_)) max_ = 1;
  if (min_ > max_) std::swap(min_, max_);
  // Set directly, not through Store: listeners do not hear the starting value, and the parts are
  // placed even when clamping changes nothing.
  value_ = std::isfinite(value_) ? Clamped(value_) : min_;
  PlaceParts();
}

uint32_t Slider::pointerEventsHandled() const {
  return PointerKindBit(PointerEventKind::Down) | PointerKindBit(PointerEventKind::Drag) |
         PointerKindBit(PointerEventKind::BeginDrag) | PointerKindBit(PointerEventKind::EndDrag);
}

void Slider::SetFromPointer(Vec2 position) {
  if (!interactable) return;
  // The track is the area the handle (or fill) moves in; without either, the slider itself.
  UiRect area;
  RectPlacement* track = nullptr;
  // The handle is tried before the fill. A part with no parent, or whose parent has no
  // RectPlacement, is passed over.
  for (RectPlacement* part : {handleRect.get(), fillRect.get()}) {
    if (part == nullptr) continue;
    if (Transform* parent = part->transform().parent())
      if ((track = parent->object().Get<RectPlacement>())) break;
  }
  if (track == nullptr) track = object().Get<RectPlacement>();
  if (track == nullptr) return;
  area = track->pixelRect();
  if (area.width <= 0) return;
  // With a track at x = 100 and 200 wide, a pointer at 150 gives t = 0.25, so 2.5 in a range
  // 0..10, or 3 with whole numbers. Beyond either end the value stays at that end.
  float t = Clamp01((position.x - area.x) / area.width);
  SetValue(Lerp(std::min(min_, max_), std::max(min_, max_), t));
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

std::string Slider::CheckFields() const {
  return CheckEventTargets(world(), onValueChanged, "onValueChanged");
}

}  // namespace tinwing
