#include "platform/input.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace tinwing {

namespace {

// Keyboard axes move towards their target at this rate (units per second) and jump to 0 first
// when the direction reverses, so a change of direction answers at once.
constexpr float kAxisRate = 3.0f;

enum class AxisId { Horizontal, Vertical, Unknown };

AxisId AxisOf(std::string_view name) {
  if (name == "Horizontal") return AxisId::Horizontal;
  if (name == "Vertical") return AxisId::Vertical;
  LogWarningOnce("input-axis:" + std::string(name),
                 "unknown input axis \"" + std::string(name) + "\"; it reads 0");
  return AxisId::Unknown;
}

float KeyPair(bool negative, bool positive) {
  return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

// Keyboard and gamepad feed the same axis: the stronger of the two counts.
float Combine(float keyboard, float pad) {
  const float v = std::fabs(pad) > std::fabs(keyboard) ? pad : keyboard;
  return Clamp(v, -1.0f, 1.0f);
}

float StepAxis(float current, float target, float dt) {
  if (target != 0.0f && current != 0.0f && (target > 0) != (current > 0)) current = 0.0f;
  const float step = kAxisRate * dt;
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}

}  // namespace

bool Input::anyKeyDown() const {
  // The pointer button counts as a key, so "press any key" also answers a click or tap.
  return pointerPressed_ || std::any_of(pressed_.begin(), pressed_.end(), [](bool b) { return b; });
}

float Input::GetAxis(std::string_view name) const {
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      return virtualH_ != 0.0f ? virtualH_ : Combine(smoothH_, padH_);
    case AxisId::Vertical:
      return virtualV_ != 0.0f ? virtualV_ : Combine(smoothV_, padV_);
    case AxisId::Unknown:
      break;
  }
  return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) const {
  const auto held = [this](Key k) { return held_[Index(k)]; };
  switch (AxisOf(name)) {
    case AxisId::Horizontal: {
      if (virtualH_ != 0.0f) return virtualH_;
      const float keys = KeyPair(held(Key::Left) || held(Key::A), held(Key::Right) || held(Key::D));
      return Combine(keys, padH_);
    }
    case AxisId::Vertical: {
      if (virtualV_ != 0.0f) return virtualV_;
      const float keys = KeyPair(held(Key::Down) || held(Key::S), held(Key::Up) || held(Key::W));
      return Combine(keys, padV_);
    }
    case AxisId::Unknown:
      break;
  }
  return 0.0f;
}

// The value is kept as the on-screen control reports it (nominally -1..1, not clamped).
void Input::SetVirtualAxis(std::string_view name, float value) {
  if (!std::isfinite(value)) value = 0.0f;
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      virtualH_ = value;
      break;
    case AxisId::Vertical:
      virtualV_ = value;
      break;
    case AxisId::Unknown:
      break;
  }
}

float Input::virtualAxis(std::string_view name) const {
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      return virtualH_;
    case AxisId::Vertical:
      return virtualV_;
    case AxisId::Unknown:
      break;
  }
  return 0.0f;
}

void Input::BeginFrame() {
  pressed_.fill(false);
  released_.fill(false);
  pointerPressed_ = false;
  pointerReleased_ = false;
  focusLost_ = false;
}

void Input::SetKey(Key k, bool down) {
  if (k == Key::None || k == Key::Count) return;
  const std::size_t i = Index(k);
  if (down && !held_[i]) pressed_[i] = true;
  if (!down && held_[i]) released_[i] = true;
  held_[i] = down;
}

void Input::SetPointer(Vec2 position, bool held) {
  pointerPosition_ = position;
  if (held && !pointerHeld_) pointerPressed_ = true;
  if (!held && pointerHeld_) pointerReleased_ = true;
  pointerHeld_ = held;
}

void Input::SetPointerPosition(Vec2 position) { pointerPosition_ = position; }

void Input::UpdateAxes(float dt) {
  if (!(dt > 0.0f)) dt = 0.0f;
  const auto held = [this](Key k) { return held_[Index(k)]; };
  const float targetH = KeyPair(held(Key::Left) || held(Key::A), held(Key::Right) || held(Key::D));
  const float targetV = KeyPair(held(Key::Down) || held(Key::S), held(Key::Up) || held(Key::W));
  smoothH_ = StepAxis(smoothH_, targetH, dt);
  smoothV_ = StepAxis(smoothV_, targetV, dt);
}

void Input::Reset() { *this = Input(); }

Input::DeviceState Input::deviceState() const {
  return DeviceState{held_,
                     pressed_,
                     released_,
                     pointerHeld_,
                     pointerPressed_,
                     pointerReleased_,
                     pointerPosition_,
                     touches_,
                     acceleration_,
                     hasAccelerometer_,
                     padH_,
                     padV_,
                     virtualH_,
                     virtualV_,
                     focusLost_};
}

void Input::SetDeviceState(const DeviceState& s) {
  held_ = s.held;
  pressed_ = s.pressed;
  released_ = s.released;
  pointerHeld_ = s.pointerHeld;
  pointerPressed_ = s.pointerPressed;
  pointerReleased_ = s.pointerReleased;
  pointerPosition_ = s.pointerPosition;
  touches_ = s.touches;
  acceleration_ = s.acceleration;
  hasAccelerometer_ = s.hasAccelerometer;
  padH_ = s.padH;
  padV_ = s.padV;
  virtualH_ = s.virtualH;
  virtualV_ = s.virtualV;
  focusLost_ = s.focusLost;
}

}  // namespace tinwing
