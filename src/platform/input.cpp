/*
 * Turns the key, pointer, touch and gamepad state of a frame into held and edge queries,
 * remappable actions and two steering axes. BeginFrame clears the edges, the setters then record
 * changes against the held state, and UpdateAxes comes last so that the smoothed keyboard axes see
 * this frame's keys. Action queries go through the key map to the key arrays. Axis reads take a
 * non-zero virtual value first, then the stronger of keyboard and gamepad.
 */
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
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
  // The name is part of the once-key, so each unknown name warns a single time even when an axis
  // is read every frame.
  LogWarningOnce("input-axis:" + std::string(name),
                 "unknown input axis \"" + std::string(name) + "\"; it reads 0");
  return AxisId::Unknown;
}

// Both keys held cancel out to 0, the same as neither.
float KeyPair(bool negative, bool positive) {
  return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

// Keyboard and gamepad feed the same axis: the stronger of the two counts.
float Combine(float keyboard, float pad) {
  // The sign survives the comparison: keyboard 0.3 and pad -0.6 give -0.6. On a tie the keyboard
  // wins.
  const float v = std::fabs(pad) > std::fabs(keyboard) ? pad : keyboard;
  return Clamp(v, -1.0f, 1.0f);
}

struct NamedKey {
  const char* name;
  Key key;
};
// Read in both directions by KeyName and KeyFromName. A key outside A..Digit9 needs a row here, or
// its name is "" and cannot be turned back into the key.
constexpr NamedKey kNamedKeys[] = {{"Escape", Key::Escape},
                                   {"Space", Key::Space},
                                   {"Enter", Key::Enter},
                                   {"Backspace", Key::Backspace},
                                   {"Tab", Key::Tab},
                                   {"Left", Key::Left},
                                   {"Right", Key::Right},
                                   {"Up", Key::Up},
                                   {"Down", Key::Down},
                                   {"LeftControl", Key::LeftControl},
                                   {"RightControl", Key::RightControl},
                                   {"LeftShift", Key::LeftShift},
                                   {"RightShift", Key::RightShift},
                                   {"LeftAlt", Key::LeftAlt},
                                   {"RightAlt", Key::RightAlt},
                                   {"F1", Key::F1},
                                   {"F2", Key::F2},
                                   {"F3", Key::F3},
                                   {"F4", Key::F4},
                                   {"F5", Key::F5},
                                   {"F6", Key::F6},
                                   {"F7", Key::F7},
                                   {"F8", Key::F8},
                                   {"F9", Key::F9},
                                   {"F10", Key::F10},
                                   {"F11", Key::F11},
                                   {"F12", Key::F12}};

// "A".."Z" then "0".."9", in the order of the keys from Key::A to Key::Digit9.
const char* CharacterName(int index) {
  // Built once, on the first call. Each entry starts zeroed and only its first char is set, so the
  // second ends the string; index 27 gives "1". The caller keeps the index in 0..35.
  static const auto kNames = [] {
    std::array<std::array<char, 2>, 36> names{};
    for (int i = 0; i < 36; ++i)
      names[static_cast<std::size_t>(i)][0] = static_cast<char>(i < 26 ? 'A' + i : '0' + (i - 26));
    return names;
  }();
  return kNames[static_cast<std::size_t>(index)].data();
}

float StepAxis(float current, float target, float dt) {
  // With dt 0.1 the step is 0.3, so a reversal from 0.8 towards -1 gives -0.3 in one call rather
  // than 0.5.
  if (target != 0.0f && current != 0.0f && (target > 0) != (current > 0)) current = 0.0f;
  const float step = kAxisRate * dt;
  // Landing on the target within one step prevents overshoot and jitter around it.
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}

}  // namespace

const char* KeyName(Key k) {
  const int i = static_cast<int>(k);
  // Relies on the enum keeping A..Z and Digit0..Digit9 adjacent and in order, as CharacterName
  // does.
  if (i >= static_cast<int>(Key::A) && i <= static_cast<int>(Key::Digit9))
    return CharacterName(i - static_cast<int>(Key::A));
  for (const NamedKey& n : kNamedKeys)
    if (n.key == k) return n.name;
  return "";
}

Key KeyFromName(std::string_view name) {
  // A lower-case letter fails this test and the table search below, so "a" gives Key::None.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
  for (const NamedKey& n : kNamedKeys)
    if (name == n.name) return n.key;
  return Key::None;
}

KeyMap KeyMap::Defaults() {
  // Slots not set here stay Key::None, such as the second one of Pause.
  KeyMap m;
  m.Set(KeyAction::Up, 0, Key::Up);
  m.Set(KeyAction::Up, 1, Key::W);
  m.Set(KeyAction::Down, 0, Key::Down);
  m.Set(KeyAction::Down, 1, Key::S);
  m.Set(KeyAction::Left, 0, Key::Left);
  m.Set(KeyAction::Left, 1, Key::A);
  m.Set(KeyAction::Right, 0, Key::Right);
  m.Set(KeyAction::Right, 1, Key::D);
  m.Set(KeyAction::Pause, 0, Key::Escape);
  return m;
}

Key KeyMap::key(KeyAction action, int slot) const {
  const int a = static_cast<int>(action);
  if (a < 0 || a >= kActions || slot < 0 || slot >= kSlots) return Key::None;
  return keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(slot)];
}

// A key out of range empties the slot instead of keeping the old key. Duplicates are not looked
// for.
void KeyMap::Set(KeyAction action, int slot, Key k) {
  const int a = static_cast<int>(action);
  if (a < 0 || a >= kActions || slot < 0 || slot >= kSlots) return;
  // Whatever it is given, the map holds only keys that index the key state.
  if (static_cast<int>(k) <= 0 || static_cast<int>(k) >= static_cast<int>(Key::Count))
    k = Key::None;
  keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(slot)] = k;
}

bool Input::GetAction(KeyAction a) const {
  for (int slot = 0; slot < KeyMap::kSlots; ++slot) {
    const Key k = keyMap_.key(a, slot);
    // Key::None marks an empty slot and would index entry 0 of the key state, so it is skipped.
    if (k != Key::None && held_[Index(k)]) return true;
  }
  return false;
}

bool Input::GetActionDown(KeyAction a) const {
  for (int slot = 0; slot < KeyMap::kSlots; ++slot) {
    const Key k = keyMap_.key(a, slot);
    // Edges are per key: pressing the second key of an action while the first is held counts as
    // down again.
    if (k != Key::None && pressed_[Index(k)]) return true;
  }
  return false;
}

float Input::ActionPair(KeyAction negative, KeyAction positive) const {
  return KeyPair(GetAction(negative), GetAction(positive));
}

void Input::Rumble(float lowStrength, float highStrength, int milliseconds) {
  // NaN and infinity become 0, so infinity does not turn into full strength; 1.7 becomes 1.
  const auto strength = [](float v) { return std::isfinite(v) ? Clamp(v, 0.0f, 1.0f) : 0.0f; };
  lastRumble_ = RumbleRequest{strength(lowStrength), strength(highStrength),
                              std::clamp(milliseconds, 0, 10000)};
  // Counts identical requests too, so a repeat can be told from the one before.
  ++rumbleCount_;
}

bool Input::anyKeyDown() const {
  // The pointer button counts as a key, so "press any key" also answers a click or tap.
  return pointerPressed_ || std::any_of(pressed_.begin(), pressed_.end(), [](bool b) { return b; });
}

float Input::GetAxis(std::string_view name) const {
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      // A virtual value replaces the other sources rather than adding to them: 0.1 from the stick
      // beats a fully held key.
      return virtualH_ != 0.0f ? virtualH_ : Combine(smoothH_, padH_);
    case AxisId::Vertical:
      return virtualV_ != 0.0f ? virtualV_ : Combine(smoothV_, padV_);
    case AxisId::Unknown:
      break;
  }
  return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) const {
  switch (AxisOf(name)) {
    case AxisId::Horizontal: {
      if (virtualH_ != 0.0f) return virtualH_;
      // Reads the held keys directly, so a press gives 1 at once where GetAxis still ramps up.
      return Combine(ActionPair(KeyAction::Left, KeyAction::Right), padH_);
    }
    case AxisId::Vertical: {
      if (virtualV_ != 0.0f) return virtualV_;
      return Combine(ActionPair(KeyAction::Down, KeyAction::Up), padV_);
    }
    case AxisId::Unknown:
      break;
  }
  return 0.0f;
}

// The value is kept as the on-screen control reports it (nominally -1..1, not clamped).
void Input::SetVirtualAxis(std::string_view name, float value) {
  // NaN compares unequal to 0, so a stored one would keep overriding keyboard and gamepad; 0
  // releases the axis instead.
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

// Held keys, touches and axis values carry over to the next frame. Calling this after the setters
// would lose the edges they recorded.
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
  // Edges come from comparing with the old held state, so it is overwritten last. A repeated down
  // adds no edge, and a press and release within one frame leaves both edges set, so a quick tap
  // is still seen.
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

// Leaves the button state and its edges alone.
void Input::SetPointerPosition(Vec2 position) { pointerPosition_ = position; }

void Input::UpdateAxes(float dt) {
  // Written as a negated test so that NaN also becomes 0. The axes then hold still, except that a
  // reversal still drops to 0.
  if (!(dt > 0.0f)) dt = 0.0f;
  const float targetH = ActionPair(KeyAction::Left, KeyAction::Right);
  const float targetV = ActionPair(KeyAction::Down, KeyAction::Up);
  smoothH_ = StepAxis(smoothH_, targetH, dt);
  smoothV_ = StepAxis(smoothV_, targetV, dt);
}

// Also restores the default key map and sets the rumble count to 0, so a chosen map has to be set
// again afterwards.
void Input::Reset() { *this = Input(); }

Input::DeviceState Input::deviceState() const {
  // The values are matched by position, so this order must follow the fields of DeviceState;
  // swapping two of the same type would still compile. The key map is not included.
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

// Writes the edges directly, since going through SetKey would derive them anew from the current
// held state. UpdateAxes still has to run afterwards to move the smoothed axes.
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
