#include <gtest/gtest.h>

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
  for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) in.SetKey(k, false);
  for (Key k : keys) in.SetKey(k, true);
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
  in.SetVirtualAxis("Horizontal", 0);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);

  in.SetGamepadAxes(0, -0.6f);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.6f);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);  // keyboard at 1 beats a pad at 0
  in.Reset();
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST(InputAxes, UnknownAxisReadsZeroAndWarnsOnce) {
  Input in;
  const int before = LogCount(LogLevel::Warning);
  EXPECT_EQ(in.GetAxis("Mouse Wheel"), 0.0f);
  EXPECT_EQ(in.GetAxisRaw("Mouse Wheel"), 0.0f);
  in.SetVirtualAxis("Mouse Wheel", 1.0f);
  EXPECT_EQ(LogCount(LogLevel::Warning), before + 1);
  EXPECT_NE(LastLogProblem().find("Mouse Wheel"), std::string::npos);
}

}  // namespace
}  // namespace tinwing
