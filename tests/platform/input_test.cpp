/*
 * Feeds an Input object by hand, with no window or device, and checks what it reports. A frame
 * here is BeginFrame, which drops the last frame's edges, then the Set calls, then UpdateAxes
 * where smoothed axes matter, and last the reads. The tables of cases cover smoothing, remapped
 * keys and rumble limits; the remaining tests pin down how key names, virtual axes and unknown
 * axis names behave.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/input.h"
#include "platform/log.h"

namespace tinwing {
namespace {

TEST(InputKeys, EdgesLastOneFrame) {
  Input in;
  in.BeginFrame();
  in.SetKey(Key::Space, true);
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.anyKeyDown());
  in.BeginFrame();
  in.SetKey(Key::Space, true);  // still held: a repeat is not a new press
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_FALSE(in.anyKeyDown());
  in.BeginFrame();
  in.SetKey(Key::Space, false);
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  EXPECT_FALSE(in.GetKey(Key::Space));

  in.BeginFrame();
  in.SetPointer({10, 20}, true);
  EXPECT_TRUE(in.GetPointerButtonDown());
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
  in.BeginFrame();
  in.SetPointer({12, 20}, false);
  EXPECT_FALSE(in.GetPointerButtonDown());
  EXPECT_TRUE(in.GetPointerButtonUp());
}

// Holds `keys` for `seconds` in frames of `dt` and returns the smoothed and raw horizontal axis.
std::pair<float, float> Hold(Input& in, std::initializer_list<Key> keys, float seconds,
                             float dt = 0.05f) {
  // Keys stay down until released, so whatever the previous call held on this axis is let go
  // first.
  for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) in.SetKey(k, false);
  for (Key k : keys) in.SetKey(k, true);
  // The small margin keeps rounding in t from adding an update: 0.1 s at 0.05 s gives exactly two.
  for (float t = 0; t < seconds - 1e-4f; t += dt) in.UpdateAxes(dt);
  return {in.GetAxis("Horizontal"), in.GetAxisRaw("Horizontal")};
}

TEST(InputAxes, KeyboardSmoothingRisesFallsAndSnapsOnReversal) {
  Input in;
  struct Step {
    std::initializer_list<Key> keys;
    float seconds;
    float smoothed, raw;
  } steps[] = {
      {{Key::Right}, 0.1f, 0.3f, 1.0f},      // 3 units per second
      {{Key::D}, 0.5f, 1.0f, 1.0f},          // capped at 1; D is the same axis
      {{}, 0.2f, 0.4f, 0.0f},                // released: falls at the same rate
      {{Key::Left}, 0.1f, -0.3f, -1.0f},     // reversing jumps through 0 at once
      {{Key::A, Key::D}, 1.0f, 0.0f, 0.0f},  // both ways cancel
  };
  for (const Step& s : steps) {
    const auto [smoothed, raw] = Hold(in, s.keys, s.seconds);
    EXPECT_NEAR(smoothed, s.smoothed, 1e-4f);
    EXPECT_EQ(raw, s.raw);
  }
  in.SetKey(Key::W, true);
  in.UpdateAxes(0.1f);
  EXPECT_NEAR(in.GetAxis("Vertical"), 0.3f, 1e-4f);
  // W has to be let go first, or it would cancel Down. The raw axis then reads -1 with no
  // UpdateAxes in between, because it follows the keys directly.
  in.SetKey(Key::W, false);
  in.SetKey(Key::Down, true);
  EXPECT_EQ(in.GetAxisRaw("Vertical"), -1.0f);
}

TEST(InputAxes, VirtualAxisWinsWhileNonZeroAndGamepadFeedsTheAxis) {
  Input in;
  Hold(in, {Key::Right}, 1.0f);
  in.SetVirtualAxis("Horizontal", -0.4f);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(in.virtualAxis("Horizontal"), -0.4f);
  // Zero hands the axis back to the keyboard, whose smoothed value is still 1 since no UpdateAxes
  // ran meanwhile.
  in.SetVirtualAxis("Horizontal", 0);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);

  in.SetGamepadAxes(0, -0.6f);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.6f);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);  // keyboard at 1 beats a pad at 0
  in.Reset();
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST(InputKeyMap, AxesAndActionsFollowTheMapAndTheOldKeysStop) {
  Input in;
  KeyMap map = KeyMap::Defaults();
  map.Set(KeyAction::Up, 0, Key::I);  // in place of the up arrow; W stays
  // Slot 1 of Left held A, so A stops working while the left arrow in slot 0 still steers.
  map.Set(KeyAction::Left, 1, Key::J);
  map.Set(KeyAction::Pause, 0, Key::P);
  in.SetKeyMap(map);
  struct Case {
    Key key;
    float horizontal, vertical;  // raw axes while only that key is held
    bool pauses;
  } cases[] = {
      {Key::I, 0, 1, false},  {Key::W, 0, 1, false},      {Key::Up, 0, 0, false},
      {Key::J, -1, 0, false}, {Key::A, 0, 0, false},      {Key::Left, -1, 0, false},
      {Key::P, 0, 0, true},   {Key::Escape, 0, 0, false}, {Key::Down, 0, -1, false},
  };
  for (const Case& c : cases) {
    in.Reset();
    // The map is set again after Reset, so that no case depends on what Reset does to it.
    in.SetKeyMap(map);
    in.BeginFrame();
    in.SetKey(c.key, true);
    // One second at 3 units per second runs well into the cap, so the smoothed axes can be
    // compared exactly with the raw ones.
    in.UpdateAxes(1.0f);
    const char* name = KeyName(c.key);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), c.horizontal) << name;
    EXPECT_EQ(in.GetAxisRaw("Vertical"), c.vertical) << name;
    // The smoothed axes are built from the same keys.
    EXPECT_EQ(in.GetAxis("Horizontal"), c.horizontal) << name;
    EXPECT_EQ(in.GetAxis("Vertical"), c.vertical) << name;
    EXPECT_EQ(in.GetActionDown(KeyAction::Pause), c.pauses) << name;
    EXPECT_EQ(in.GetAction(KeyAction::Pause), c.pauses) << name;
  }
  // A slot emptied steers nothing, and the empty key is never "held".
  map.Set(KeyAction::Up, 0, Key::None);
  map.Set(KeyAction::Up, 1, Key::None);
  in.Reset();
  in.SetKeyMap(map);
  // With every key down, Up would show as held if any key were still bound to it, and it would
  // cancel Down on the vertical axis.
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) in.SetKey(static_cast<Key>(k), true);
  EXPECT_FALSE(in.GetAction(KeyAction::Up));
  EXPECT_EQ(in.GetAxisRaw("Vertical"), -1.0f);  // Down still held
}

TEST(InputKeyMap, EveryKeyHasANameThatReadsBackAndOtherTextsAreNoKey) {
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    const Key k = static_cast<Key>(i);
    const std::string name = KeyName(k);
    EXPECT_FALSE(name.empty()) << i;
    // Reading back also proves the names distinct: if two keys shared one, at least one of them
    // would come back as the other.
    EXPECT_EQ(KeyFromName(name), k) << name;
  }
  EXPECT_STREQ(KeyName(Key::A), "A");
  EXPECT_STREQ(KeyName(Key::Digit0), "0");
  EXPECT_STREQ(KeyName(Key::Digit9), "9");
  EXPECT_STREQ(KeyName(Key::Count), "");
  // Names match exactly: a change of case, a trailing space or an extra character gives Key::None.
  for (const char* text : {"", "a", "left", "None", "AB", "F13", "10", "Escape "})
    EXPECT_EQ(KeyFromName(text), Key::None) << text;
}

TEST(InputRumble, RequestsAreCountedAndHeldInRange) {
  Input in;
  EXPECT_EQ(in.rumbleCount(), 0);
  // Strengths are held to 0..1 and the time to 0..10000 ms, so (-1, 3, -5) becomes (0, 1, 0). NaN
  // and infinity both become 0; infinity is not cut to 1 as a large finite strength is.
  struct Case {
    float low, high;
    int ms;
    float wantLow, wantHigh;
    int wantMs;
  } cases[] = {
      {0.5f, 0.25f, 200, 0.5f, 0.25f, 200},
      {-1, 3, -5, 0, 1, 0},
      {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 99999, 0, 0,
       10000},
  };
  int count = 0;
  for (const Case& c : cases) {
    in.Rumble(c.low, c.high, c.ms);
    EXPECT_EQ(in.rumbleCount(), ++count);
    EXPECT_EQ(in.lastRumble().lowStrength, c.wantLow);
    EXPECT_EQ(in.lastRumble().highStrength, c.wantHigh);
    EXPECT_EQ(in.lastRumble().milliseconds, c.wantMs);
  }
  in.BeginFrame();  // a frame passing does not drop or repeat a request
  EXPECT_EQ(in.rumbleCount(), count);
}

TEST(InputAxes, UnknownAxisReadsZeroAndWarnsOnce) {
  Input in;
  // The log count is shared by the whole process, so the test compares with a starting value.
  // Three calls with the same unknown name, two reads and one write, add a single warning.
  const int before = LogCount(LogLevel::Warning);
  EXPECT_EQ(in.GetAxis("Mouse Wheel"), 0.0f);
  EXPECT_EQ(in.GetAxisRaw("Mouse Wheel"), 0.0f);
  in.SetVirtualAxis("Mouse Wheel", 1.0f);
  EXPECT_EQ(LogCount(LogLevel::Warning), before + 1);
  EXPECT_NE(LastLogProblem().find("Mouse Wheel"), std::string::npos);
}

}  // namespace
}  // namespace tinwing
