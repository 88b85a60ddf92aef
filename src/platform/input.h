// Input state of the current frame. Filled by the input backend at the start of each frame
// (SDL on a desktop, nothing headless); tests inject it through the same setters.
// Implemented in platform/input.cpp; filled by engine/backends/sdl/sdl_input.cpp.
// Pointer and touch positions are pixels from the top-left corner of the window.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace tinwing {

enum class Key : int {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Escape,
  Space,
  Enter,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  LeftControl,
  RightControl,
  LeftShift,
  RightShift,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

// The name of a key as scripts and the preference store write it ("A", "7", "Enter", "Left",
// "LeftShift", "F11"); "" for Key::None and Key::Count.
const char* KeyName(Key k);
// The key of such a name (exact case); Key::None for any other text.
Key KeyFromName(std::string_view name);

// What the player does with keys they may choose (the steering directions and the pause). Enter
// (choose) and Escape (back) in menus are fixed, so a menu can always be worked.
enum class KeyAction : int { Up, Down, Left, Right, Pause, Count };

// The keys of every action: two slots each, a slot may be Key::None. A key sits in at most one
// slot of the whole map when the map is built through the game's checks; the map itself only
// holds what it is given.
class KeyMap {
 public:
  static constexpr int kSlots = 2;
  static constexpr int kActions = static_cast<int>(KeyAction::Count);

  // The keys that steered and paused before keys could be chosen: the arrows and W / S / A / D,
  // Escape for the pause.
  static KeyMap Defaults();

  // Key::None for an action or slot out of range.
  Key key(KeyAction action, int slot) const;
  // Ignored for an action or slot out of range.
  void Set(KeyAction action, int slot, Key k);

  bool operator==(const KeyMap&) const = default;

 private:
  std::array<std::array<Key, kSlots>, kActions> keys_{};
};

// A controller rumble asked for by the game: the two motors' strengths (0..1) and how long.
struct RumbleRequest {
  float lowStrength = 0;
  float highStrength = 0;
  int milliseconds = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 deltaPosition;
};

class Input {
 public:
  // Keys.
  bool GetKey(Key k) const { return held_[Index(k)]; }         // held now
  bool GetKeyDown(Key k) const { return pressed_[Index(k)]; }  // went down this frame
  bool GetKeyUp(Key k) const { return released_[Index(k)]; }   // went up this frame
  bool anyKeyDown() const;

  // Actions, through the key map: held while any of the action's keys is held; down in the frame
  // one of them went down.
  bool GetAction(KeyAction a) const;
  bool GetActionDown(KeyAction a) const;
  const KeyMap& keyMap() const { return keyMap_; }
  // The steering axes built from keys and the actions follow the new map from now on.
  void SetKeyMap(const KeyMap& map) { keyMap_ = map; }

  // Asks the game controllers to rumble. The backend plays the latest request on every opened
  // controller that can; with no controller (or headless) nothing happens. Strengths are held in
  // 0..1 and the time in 0..10000 ms.
  void Rumble(float lowStrength, float highStrength, int milliseconds);
  // How many requests were made (the backend plays a request once, when this count moves), and
  // the latest one.
  int rumbleCount() const { return rumbleCount_; }
  const RumbleRequest& lastRumble() const { return lastRumble_; }

  // Primary pointer (mouse left button, or the first touch).
  bool GetPointerButton() const { return pointerHeld_; }
  bool GetPointerButtonDown() const { return pointerPressed_; }
  bool GetPointerButtonUp() const { return pointerReleased_; }
  Vec2 pointerPosition() const { return pointerPosition_; }

  // Touches (a desktop mouse does not appear here; it is the primary pointer).
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
  const std::vector<Touch>& touches() const { return touches_; }

  // Device acceleration in g, device frame: x right, y up the screen, z out of the screen.
  // Flat on a table reads (0, 0, -1).
  Vec3 acceleration() const { return acceleration_; }
  bool hasAccelerometer() const { return hasAccelerometer_; }

  // The player looked away in this frame: the window lost the keyboard focus, was minimised or
  // hidden, or the application went to the background. An edge, like GetKeyDown.
  bool focusLost() const { return focusLost_; }

  // Named axes "Horizontal" and "Vertical", -1..1. A virtual value set by an on-screen joystick
  // wins while it is non-zero; otherwise the keys of the steering actions (Left / Right, Down /
  // Up) and the gamepad feed it, smoothed.
  float GetAxis(std::string_view name) const;
  // Same without smoothing of the keyboard part.
  float GetAxisRaw(std::string_view name) const;
  // On-screen controls set these; 0 releases them.
  void SetVirtualAxis(std::string_view name, float value);
  float virtualAxis(std::string_view name) const;

  // --- Setters for the backend and for tests. A frame is: BeginFrame, events, EndEvents. ---
  void BeginFrame();  // clears pressed / released edges
  void SetKey(Key k, bool down);
  void SetPointer(Vec2 position, bool held);
  void SetPointerPosition(Vec2 position);
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  // The window backend reports that the player looked away (see focusLost); cleared by BeginFrame.
  void SetFocusLost() { focusLost_ = true; }
  void SetAcceleration(Vec3 a, bool fromSensor) {
    acceleration_ = a;
    hasAccelerometer_ = fromSensor;
  }
  // Gamepad left stick / d-pad, -1..1 each; dead zone already applied.
  void SetGamepadAxes(float horizontal, float vertical) {
    padH_ = horizontal;
    padV_ = vertical;
  }
  // Advances axis smoothing by `dt` unscaled seconds; call once per frame after the events.
  void UpdateAxes(float dt);
  // Releases everything (scene changes keep input, tests reset it).
  void Reset();

  // What the devices and on-screen controls put here in a frame, edges included; the keyboard
  // smoothing is left out because UpdateAxes derives it. A recording keeps one per frame and a
  // replay puts it back in place of the devices.
  struct DeviceState {
    std::array<bool, static_cast<std::size_t>(Key::Count)> held{}, pressed{}, released{};
    bool pointerHeld = false, pointerPressed = false, pointerReleased = false;
    Vec2 pointerPosition;
    std::vector<Touch> touches;
    Vec3 acceleration{0, 0, -1};
    bool hasAccelerometer = false;
    float padH = 0, padV = 0;
    float virtualH = 0, virtualV = 0;
    bool focusLost = false;
  };
  DeviceState deviceState() const;
  void SetDeviceState(const DeviceState& state);

 private:
  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  // -1, 0 or 1 from the held keys of two opposite actions.
  float ActionPair(KeyAction negative, KeyAction positive) const;
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> pressed_{};
  std::array<bool, kKeys> released_{};
  bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
  Vec2 pointerPosition_;
  std::vector<Touch> touches_;
  Vec3 acceleration_{0, 0, -1};
  bool hasAccelerometer_ = false;
  bool focusLost_ = false;
  float padH_ = 0, padV_ = 0;
  float smoothH_ = 0, smoothV_ = 0;  // keyboard part, smoothed
  float virtualH_ = 0, virtualV_ = 0;
  KeyMap keyMap_ = KeyMap::Defaults();
  RumbleRequest lastRumble_;
  int rumbleCount_ = 0;
};

}  // namespace tinwing
