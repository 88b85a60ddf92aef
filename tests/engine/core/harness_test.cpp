// The test harness itself: injected key presses last one frame, and its data directory is fresh
// and gone afterwards.
#include <filesystem>

#include "engine/core/core_fixture.h"
#include "harness/harness.h"

namespace tinwing::test {
namespace {

struct KeyWatcher : Component {
  static constexpr const char* kTypeName = "TestKeyWatcher";
  int pressedFrames = 0;
  int heldFrames = 0;
  void OnFrame() override {
    if (world().input().GetKeyDown(Key::Space)) ++pressedFrames;
    if (world().input().GetKey(Key::Space)) ++heldFrames;
  }
};

TEST(Harness, InjectedPressLastsOneFrameAndTheDataDirectoryIsTemporary) {
  std::string dir;
  {
    HarnessOptions options;
    options.installGame = false;
    Harness h(options);
    dir = h.dataDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    KeyWatcher& w = *h.world().CreateObject("Watcher").Add<KeyWatcher>();
    h.store().SetInt("Coins", 3);
    EXPECT_EQ(h.store().GetInt("Coins"), 3);

    h.input().SetKey(Key::Space, true);
    h.Step(3);
    EXPECT_EQ(w.pressedFrames, 1);
    EXPECT_EQ(w.heldFrames, 3);
    EXPECT_EQ(h.FindAny("Watcher"), &w.object());
    w.object().SetActive(false);
    EXPECT_EQ(h.Find("Watcher"), nullptr);
    EXPECT_EQ(h.FindAny("Watcher"), &w.object()) << "FindAny sees inactive objects";
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
  // Each harness starts from an empty store.
  HarnessOptions options;
  options.installGame = false;
  Harness fresh(options);
  EXPECT_EQ(fresh.store().GetInt("Coins"), 0);
}

}  // namespace
}  // namespace tinwing::test
