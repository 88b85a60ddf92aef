// The screen may sleep in menus and in the pause, never while a level runs.
#include <gtest/gtest.h>

#include "game/game_test_util.h"

namespace tinwing::game::test {
namespace {

// The release gets a frame of its own, so a second call is a new press and not a key still held.
void PressEscape(Harness& h) {
  h.input().SetKey(Key::Escape, true);
  h.Step();
  h.input().SetKey(Key::Escape, false);
  h.Step();
}

TEST(ScreenSleep, HeldOffWhileALevelRunsAllowedInMenusPauseAndAtTheEnd) {
  {
    // Same HUD scene as the level below; build index 1 instead of 3 makes it a menu. The block
    // destroys this harness before the next is built.
    Harness menu(FixtureOptions());
    ASSERT_TRUE(menu.LoadSceneText(HudScene("", false), "Menu", 1)) << menu.lastError();
    menu.Step();
    EXPECT_EQ(menu.world().screen().sleepTimeout(), kSleepSystemSetting);
  }

  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Level", 3)) << h.lastError();
  h.Step();
  const Screen& screen = h.world().screen();
  EXPECT_EQ(screen.sleepTimeout(), kSleepNever);
  PressEscape(h);
  EXPECT_EQ(screen.sleepTimeout(), kSleepSystemSetting);
  PressEscape(h);
  EXPECT_EQ(screen.sleepTimeout(), kSleepNever);
  UiManager::Instance().FncLevelComplete(false);
  // The panel comes one second after the end; 1.1 s in 0.02 s steps is about 55 frames, just past
  // it.
  h.StepSeconds(1.1f, 0.02f);
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
  EXPECT_TRUE(h.FindAny("LevelComplete")->activeSelf());
  EXPECT_EQ(screen.sleepTimeout(), kSleepSystemSetting);
}

}  // namespace
}  // namespace tinwing::game::test
