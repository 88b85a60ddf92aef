// UiManager and the preference store: the bank changes through the store's one-step addition,
// the level end and the pause are safe points, and the store's notice reaches the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services/memory_store.h"
#include "engine/ui/ui_system.h"
#include "game/core/constants.h"
#include "game/ui/ui_manager.h"
#include "game_test_util.h"

namespace tinwing::game::test {
namespace {

// A memory store that records the calls this file cares about.
class RecordingStore final : public PreferenceStore {
 public:
  int GetInt(std::string_view k, int f) override { return values.GetInt(k, f); }
  float GetFloat(std::string_view k, float f) override { return values.GetFloat(k, f); }
  std::string GetString(std::string_view k, std::string_view f) override {
    return values.GetString(k, f);
  }
  void SetInt(std::string_view k, int v) override {
    sets.emplace_back(k);
    values.SetInt(k, v);
  }
  void SetFloat(std::string_view k, float v) override { values.SetFloat(k, v); }
  void SetString(std::string_view k, std::string_view v) override { values.SetString(k, v); }
  int AddInt(std::string_view k, int d, int lo, int hi) override {
    additions.push_back(std::string(k) + " " + std::to_string(d));
    return values.AddInt(k, d, lo, hi);
  }
  bool HasKey(std::string_view k) override { return values.HasKey(k); }
  void DeleteKey(std::string_view k) override { values.DeleteKey(k); }
  void DeleteAll() override { values.DeleteAll(); }
  void AtSafePoint(SafePoint p) override { safePoints.push_back(p); }
  std::string saveProblem() const override { return problem; }

  MemoryPreferenceStore values;
  std::vector<std::string> sets, additions;
  std::vector<SafePoint> safePoints;
  std::string problem;
};

RecordingStore& UseRecordingStore(Harness& h) {
  auto store = std::make_unique<RecordingStore>();
  RecordingStore& ref = *store;
  h.engine().SetStore(std::move(store));
  return ref;
}

int Count(const std::vector<SafePoint>& points, SafePoint p) {
  return static_cast<int>(std::count(points.begin(), points.end(), p));
}

TEST(UiManagerStore, TheBankChangesOnlyThroughTheStoresAddition) {
  Harness h(FixtureOptions());
  RecordingStore& store = UseRecordingStore(h);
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
  RecordingStore& store = UseRecordingStore(h);
  ASSERT_TRUE(h.LoadSceneText(HudScene("", false), "Hud", 3)) << h.lastError();
  h.Step();
  EXPECT_EQ(Count(store.safePoints, SafePoint::SceneStart), 1);
  EXPECT_EQ(Count(store.safePoints, SafePoint::Pause), 0);  // the start-up unpauses
  h.input().SetKey(Key::Escape, true);
  h.Step();
  h.input().SetKey(Key::Escape, false);
  EXPECT_EQ(Count(store.safePoints, SafePoint::Pause), 1);
  h.Step();
  h.input().SetKey(Key::Escape, true);
  h.Step();  // resuming is no safe point
  h.input().SetKey(Key::Escape, false);
  EXPECT_EQ(Count(store.safePoints, SafePoint::Pause), 1);
  UiManager::Instance().FncLevelComplete(true);
  EXPECT_EQ(Count(store.safePoints, SafePoint::LevelEnd), 0);
  h.StepSeconds(1.1f);
  EXPECT_EQ(Count(store.safePoints, SafePoint::LevelEnd), 1);
  h.engine().Shutdown();
  EXPECT_EQ(Count(store.safePoints, SafePoint::Quit), 1);
}

TEST(UiManagerStore, TheStoresNoticeIsShownWhileItCannotSave) {
  Harness h(FixtureOptions());
  RecordingStore& store = UseRecordingStore(h);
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
