// UiManager and the preference store: the bank changes through the store's one-step addition,
// the level end and the pause are safe points, and the store's notice reaches the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "game/core/constants.h"
#include "game/ui/ui_manager.h"
#include "game_test_util.h"
#include "support/recording_store.h"

namespace tinwing::game::test {
namespace {

TEST(UiManagerStore, TheBankChangesOnlyThroughTheStoresAddition) {
  Harness h(FixtureOptions());
  RecordingStore& store = UseRecordingStore(h.engine());
  store.values.SetInt(Prefs::MoneyInBank, 20);
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", 3)) << h.lastError();
  h.Step();
  UiManager::Instance().FncCoinsCollected(5);
  UiManager::Instance().FncIncreaseMoneyInBank(-3);
  EXPECT_EQ(store.values.GetInt(Prefs::MoneyInBank), 22);
  // The start-up's bank refresh and the level start's coin count add 0; then the two changes.
  EXPECT_EQ(store.additions, (std::vector<std::string>{"MoneyInBank 0", "MoneyInBank 0",
                                                       "MoneyInBank 5", "MoneyInBank -3"}));
  for (const std::string& key : store.sets) EXPECT_NE(key, Prefs::MoneyInBank);
}

TEST(UiManagerStore, SceneStartPauseAndLevelEndAreSafePoints) {
  Harness h(FixtureOptions());
  RecordingStore& store = UseRecordingStore(h.engine());
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", 3)) << h.lastError();
  h.Step();
  EXPECT_EQ(store.Count(SafePoint::SceneStart), 1);
  EXPECT_EQ(store.Count(SafePoint::Pause), 0);  // the start-up unpauses
  h.input().SetKey(Key::Escape, true);
  h.Step();
  h.input().SetKey(Key::Escape, false);
  EXPECT_EQ(store.Count(SafePoint::Pause), 1);
  h.Step();
  h.input().SetKey(Key::Escape, true);
  h.Step();  // resuming is no safe point
  h.input().SetKey(Key::Escape, false);
  EXPECT_EQ(store.Count(SafePoint::Pause), 1);
  UiManager::Instance().FncLevelComplete(true);
  EXPECT_EQ(store.Count(SafePoint::LevelEnd), 0);
  h.StepSeconds(1.1f);
  EXPECT_EQ(store.Count(SafePoint::LevelEnd), 1);
  h.engine().Shutdown();
  EXPECT_EQ(store.Count(SafePoint::Quit), 1);
}

TEST(UiManagerStore, TheStoresNoticeIsShownWhileItCannotSave) {
  Harness h(FixtureOptions());
  RecordingStore& store = UseRecordingStore(h.engine());
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", 3)) << h.lastError();
  auto notices = [&] {
    int n = 0;
    for (const UiDrawCommand& c : h.world().Subsystem<UiSystem>()->drawList().commands)
      if (c.kind == UiDrawCommand::Kind::Text &&
          c.text.text.find("Progress cannot be saved: the disk is full") != std::string::npos)
        ++n;
    return n;
  };
  h.Step();
  EXPECT_EQ(notices(), 0);
  store.problem = "the disk is full";
  h.Step();
  EXPECT_EQ(notices(), 1);
  store.problem.clear();
  h.Step();
  EXPECT_EQ(notices(), 0);
}

}  // namespace
}  // namespace tinwing::game::test
