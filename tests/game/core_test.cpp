// Game core: the stored defaults and ownership rule, the service accessor, the catalog, the
// gameplay scene manager and the show/hide/destroy lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/core/delay.h"
#include "game/core/markers.h"
#include "game/core/prefs.h"
#include "game_test_util.h"
#include "platform/log.h"

namespace tinwing::game::test {
namespace {

// The first airplane is not owned through a default: its key reads 0 until a UiManager has started
// and written 1. The gameplay scene afterwards runs on that same store.
TEST(GameCore, FreshStoreReadsDefaultsAndOwnsTheFirstAirplaneAfterAUiManagerStarts) {
  Harness h(FixtureOptions());
  PreferenceStore& store = h.store();
  EXPECT_EQ(store.GetInt(Prefs::PlayerId), 0);
  EXPECT_EQ(store.GetInt(Prefs::ControlType), Values::ControlTypeButtons);
  EXPECT_EQ(store.GetFloat(Prefs::SdrMusicVal), 0.0f);
  EXPECT_EQ(store.GetFloat(Prefs::SdrSfxVal), 0.0f);
  EXPECT_EQ(store.GetInt(Prefs::MoneyInBank), 0);
  EXPECT_EQ(store.GetInt("SparrowOn"), 0);

  ASSERT_TRUE(h.LoadSceneText(
      R"({"objects": [{"name": "UiManager", "components": [{"type": "UiManager"}]}]})", "Menu", 1));
  h.Step();
  EXPECT_EQ(store.GetInt("SparrowOn"), 1);
  // HasKey is needed because a missing key also reads as 0.
  EXPECT_TRUE(store.HasKey(Prefs::MoneyInBank));  // written back as 0 by the start-up refresh
  EXPECT_EQ(store.GetInt(Prefs::MoneyInBank), 0);

  // A gameplay scene on that store flies the first airplane with the on-screen controls.
  ASSERT_TRUE(h.LoadSceneText(HudScene()));
  h.Step();
  ASSERT_NE(h.world().FindWithTag(Tags::Player), nullptr);
  EXPECT_EQ(h.world().FindWithTag(Tags::Player)->name(), "Airplane0");
  EXPECT_TRUE(h.FindAny("ButtonControls")->activeSelf());
  EXPECT_FALSE(h.FindAny("TiltControls")->activeSelf());
}

// Any stored number other than 1 counts as not owned, so 2 and -1 fail as 0 does. The unlocked
// flag wins over the store, as in the last row. The key is built from the airplane's name alone,
// and this one is in no catalog.
TEST(GameCore, OwnershipNeedsExactlyOneOrTheUnlockedFlag) {
  Harness h(FixtureOptions());
  DataAirplanes::Airplane plane;
  plane.Name = "Robin";
  struct Case {
    int stored;
    bool unlocked;
    bool owned;
  } cases[] = {
      {0, false, false}, {1, false, true}, {2, false, false}, {-1, false, false}, {0, true, true}};
  for (const Case& c : cases) {
    h.store().SetInt("RobinOn", c.stored);
    plane.Unlocked = c.unlocked;
    EXPECT_EQ(IsAirplaneOwned(h.store(), plane), c.owned)
        << "stored " << c.stored << " unlocked " << c.unlocked;
  }
  EXPECT_EQ(OwnershipKey("Robin"), "RobinOn");
}

// Asking for the instance has a side effect: when the scene holds none, an object with the
// component is created on the spot, without waiting for a step.
TEST(GameCore, InstanceCreatesABareObjectNamedAfterTheClass) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": []})", "Empty", 1));
  EXPECT_EQ(h.Find("UiManager"), nullptr);
  UiManager& ui = UiManager::Instance();
  SceneObject* holder = h.Find("UiManager");
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_EQ(holder->Get<UiManager>(), &ui);
  EXPECT_FALSE(ui.ClsUi.Panels.Pause);  // bare: no content references
  EXPECT_EQ(&UiManager::Instance(), &ui);

  // A destroyed holder is forgotten: the next access makes a new one.
  h.world().Destroy(*holder);
  // Destruction takes effect at the end of the frame, so the step must come before the next
  // access. From here on the old reference `ui` must not be used.
  h.Step();
  UiManager& next = UiManager::Instance();
  EXPECT_NE(h.Find("UiManager"), nullptr);
  EXPECT_TRUE(UiManager::Existing());
  // Compared through a lookup, not with the old address, which the new component might happen to
  // reuse.
  EXPECT_EQ(&next, h.Find("UiManager")->Get<UiManager>());
}

// A matching name is enough for the component to be attached there; the unchanged object count
// shows that no second holder was made.
TEST(GameCore, InstanceAddsToAnExistingObjectOfThatName) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(
      h.LoadSceneText(R"({"objects": [{"name": "ScManager"}, {"name": "Other"}]})", "Menu", 1));
  SceneObject* named = h.Find("ScManager");
  const std::size_t objectsBefore = h.world().objectCount();
  ScManager& manager = ScManager::Instance();
  EXPECT_EQ(named->Get<ScManager>(), &manager);
  EXPECT_EQ(h.world().objectCount(), objectsBefore);
}

// The search goes by component first and by name second, so the object that merely bears the class
// name is left without the component.
TEST(GameCore, InstancePrefersTheSceneComponentOverTheName) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(
      R"({"objects": [{"name": "UiManager"}, {"name": "Hud", "components": [{"type": "UiManager"}]}]})",
      "Menu", 1));
  EXPECT_EQ(&UiManager::Instance(), h.Find("Hud")->Get<UiManager>());
  EXPECT_EQ(h.Find("UiManager")->Get<UiManager>(), nullptr);
}

// A switched-off service on an active object is still the scene's instance; one on an inactive
// object is not.
TEST(GameCore, InstanceFindsADisabledServiceOnAnActiveObject) {
  // The hidden object is listed first, so a search that ignored whether the object is active would
  // be likely to return it.
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Hidden", "active": false, "components": [{"type": "UiManager"}]},
      {"name": "Hud", "components": [{"type": "UiManager", "enabled": false}]}]})",
                              "Menu", 1))
      << h.lastError();
  const std::size_t objectsBefore = h.world().objectCount();
  EXPECT_EQ(&UiManager::Instance(), h.Find("Hud")->Get<UiManager>());
  EXPECT_EQ(h.world().objectCount(), objectsBefore);
}

// Content attaches these field-only components by name; a scene naming them must load.
TEST(GameCore, FieldOnlyComponentsLoadFromContent) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Holder", "components": [
      {"type": "Powers"}, {"type": "GameController"}, {"type": "ScoreCounter"}, {"type": "GameUiController"},
      {"type": "GcMainMenu"}, {"type": "PickupCollector"}, {"type": "CustomClasses"}, {"type": "MyDebug"},
      {"type": "LevelInit", "fields": {"StartPanel": "Intro"}}]}]})",
                              "Menu", 1))
      << h.lastError();
  SceneObject* holder = h.Find("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->Get<MyDebug>(), nullptr);
  // The accessor must return the component from the scene, not create another one.
  EXPECT_EQ(&Powers::Instance(), holder->Get<Powers>());
  ASSERT_NE(holder->Get<LevelInit>(), nullptr);
  // The type name alone is not enough: the field values written in the scene must arrive too.
  EXPECT_EQ(holder->Get<LevelInit>()->StartPanel, "Intro");
}

// A delay of 0 is ready at once. The 40 steps of 0.02 s make 0.8 s, well past the 0.5 s end, so
// rounding cannot decide the result; after the reset the full 0.5 s has to pass again.
TEST(GameCore, DelayIsReadyAtItsEndAndResetsFromNow) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": []})", "Menu", 1));
  EXPECT_TRUE(Delay(0).IsReady());
  Delay d(0.5f);
  EXPECT_FALSE(d.IsReady());
  h.Step(40, 0.02f);
  EXPECT_TRUE(d.IsReady());
  d.Reset();
  EXPECT_FALSE(d.IsReady());
}

// The catalog can be read before any scene is loaded. Equal pointers show that later readers get
// the same object, so a pointer to it stays good across a scene change.
TEST(GameCore, CatalogLoadsOnceAndServesEveryReader) {
  Harness h(FixtureOptions());
  DataAirplanes* first = DataAirplanes::Instance();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->Airplanes.size(), 4u);
  EXPECT_EQ(first->Airplanes[2].Name, "Falcon");
  EXPECT_EQ(first->Airplanes[2].Price, 5000);
  EXPECT_TRUE(first->Airplanes[2].PlayerAirplane);
  EXPECT_EQ(DataAirplanes::Instance(), first);
  // Survives a scene change.
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": []})", "Menu", 1));
  EXPECT_EQ(DataAirplanes::Instance(), first);
}

TEST(GameCore, ShippedCatalogFollowsThePriceTiers) {
  Harness h;  // the game's own content
  DataAirplanes* catalog = DataAirplanes::Instance();
  ASSERT_NE(catalog, nullptr);
  // The size is asserted because the loop below indexes both the catalog and the three tables up
  // to 3.
  ASSERT_EQ(catalog->Airplanes.size(), 4u);
  // The tables are read by index across: entry 2 costs 5000, with speed 120 and battery 110. A
  // change to the shipped catalog's figures has to be repeated here.
  const int prices[] = {0, 1000, 5000, 10000};
  const float speeds[] = {100, 100, 120, 150};
  const float batteries[] = {80, 80, 110, 140};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(catalog->Airplanes[i].Price, prices[i]);
    EXPECT_EQ(catalog->Airplanes[i].StartSpeed, speeds[i]);
    EXPECT_EQ(catalog->Airplanes[i].StartBattery, batteries[i]);
  }
}

// The spawn point is present on purpose: without it, the missing airplane could be put down to
// having nowhere to appear. The lists are applied in a menu scene all the same.
TEST(ScManagerStart, MenuSceneAppliesItsListsAndCreatesNoAirplane) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"id": "spawn", "name": "PlayerSpawnPoint"},
      {"id": "a", "name": "A"}, {"id": "b", "name": "B", "active": false},
      {"name": "ScManager", "components": [{"type": "ScManager", "fields": {"ClsGosHandleAtStart":
        {"GosToHide": [{"ref": "a"}], "GosToShow": [{"ref": "b"}], "GosToDestroy": []}}}]}]})",
                              "S2_SelectLevel", 2));
  h.Step();
  EXPECT_FALSE(h.FindAny("A")->activeSelf());
  EXPECT_TRUE(h.FindAny("B")->activeSelf());
  EXPECT_EQ(h.world().FindWithTag(Tags::Player), nullptr);
  EXPECT_FALSE(ScManager::Instance().IsLevelStarted);
}

// The manager is given no references in the scene, so it has to find the spawn point by its name.
// The stored number 2 picks the airplane, which takes over the point's position and its turn of 90
// degrees.
TEST(ScManagerStart, GameplaySceneCreatesTheStoredAirplaneAtTheNamedSpawnPoint) {
  Harness h(FixtureOptions());
  h.store().SetInt(Prefs::PlayerId, 2);
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "PlayerSpawnPoint", "position": [1, 6, 30], "rotation": [0, 90, 0]},
      {"name": "ScManager", "components": [{"type": "ScManager"}]}]})"));
  h.Step();
  SceneObject* plane = h.world().FindWithTag(Tags::Player);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->name(), "Airplane2");
  ScManager& manager = ScManager::Instance();
  ASSERT_TRUE(manager.PlayerSpawnPoint);
  EXPECT_EQ(manager.PlayerSpawnPoint->object().name(), "PlayerSpawnPoint");
  ASSERT_TRUE(manager.Player);
  EXPECT_EQ(&manager.Player->object(), plane);
  EXPECT_TRUE(manager.IsLevelStarted);
  // The airplane is a root object, not a child of the spawn point.
  EXPECT_EQ(plane->transform().parent(), nullptr);
  EXPECT_NEAR(plane->transform().position().z, 30, 1.0);  // one frame of flight at most
  EXPECT_NEAR(plane->transform().eulerAngles().y, 90, 0.01);
}

// With four airplanes the valid numbers are 0 to 3, so 7 becomes 3 and -3 becomes 0. The largest
// int checks that the clamp does not overflow. Only the airplane flown is corrected; the stored
// number stays as it was, with a warning that names its key.
TEST(ScManagerStart, StoredAirplaneOutsideTheCatalogIsClampedAndTheStoreKept) {
  struct Case {
    int stored;
    const char* flown;
  } cases[] = {{7, "Airplane3"}, {-3, "Airplane0"}, {2147483647, "Airplane3"}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    h.store().SetInt(Prefs::PlayerId, c.stored);
    const int warningsBefore = LogCount(LogLevel::Warning);
    ASSERT_TRUE(h.LoadSceneText(HudScene()));
    h.Step();
    SceneObject* plane = h.world().FindWithTag(Tags::Player);
    ASSERT_NE(plane, nullptr) << c.stored;
    EXPECT_EQ(plane->name(), c.flown);
    EXPECT_GT(LogCount(LogLevel::Warning), warningsBefore);
    EXPECT_NE(LastLogProblem().find("PlayerId"), std::string::npos) << LastLogProblem();
    EXPECT_EQ(h.store().GetInt(Prefs::PlayerId), c.stored);
  }
}

// Which airplane a stored 2.75 leads to is left open; the test only demands that one from the
// catalog flies.
TEST(ScManagerStart, StoredFloatWhereAnIntIsReadStillFliesACatalogAirplane) {
  Harness h(FixtureOptions());
  h.store().SetFloat(Prefs::PlayerId, 2.75f);
  ASSERT_TRUE(h.LoadSceneText(HudScene()));
  h.Step();
  SceneObject* plane = h.world().FindWithTag(Tags::Player);
  ASSERT_NE(plane, nullptr);
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(plane->name().rfind("Airplane", 0), 0u);
}

namespace fs = std::filesystem;

// A content tree of its own whose catalog file holds `catalogText` (nothing written when empty).
std::string ContentWithCatalog(const std::string& catalogText) {
  // The process id and this counter together give each call its own folder, even when several test
  // processes run at once. The caller has to remove the folder.
  static int serial = 0;
  fs::path root =
      fs::temp_directory_path() /
      ("tinwing-game-catalog-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  fs::create_directories(root / "resources" / "Scriptable Objects");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // anything reads it.
  std::ofstream(root / "build.json") << R"({"scenes": [{"name": "Empty", "file": "empty.json"}]})";
  std::ofstream(root / "empty.json") << R"({"objects": []})";
  if (!catalogText.empty())
    std::ofstream(root / "resources" / "Scriptable Objects" / "PlayerAirplanes.json")
        << catalogText;
  return root.string();
}

// All three faults must surface the same way: the scene load fails, the error names the catalog's
// path, and the catalog accessor returns null.
TEST(ScManagerStart, MissingOrMistypedCatalogIsAClearErrorNamingThePath) {
  const std::string catalogs[] = {
      "",                                                          // missing
      R"({"type": "DataAirplanes", "fields": {"Airplanes": 5}})",  // wrong shape
      R"({"type": "NoSuchType", "fields": {}})",                   // not a catalog
  };
  for (const std::string& text : catalogs) {
    HarnessOptions o;
    o.contentDir = ContentWithCatalog(text);
    {
      // The inner block ends the harness before its content folder is deleted.
      Harness h(o);
      // The scene's components load the catalog, so the scene load reads it and fails on it.
      EXPECT_FALSE(h.LoadSceneText(HudScene()));
      EXPECT_NE(h.lastError().find("resources/Scriptable Objects/PlayerAirplanes.json"),
                std::string::npos)
          << h.lastError();
      // Stepping on after the failed load must neither crash nor bring up an airplane.
      h.Step(3);
      EXPECT_EQ(h.world().FindWithTag(Tags::Player), nullptr);
      EXPECT_EQ(DataAirplanes::Instance(), nullptr);
    }
    // The checks above are all EXPECT, which do not leave the test, so the folder is removed even
    // when one fails.
    fs::remove_all(o.contentDir);
  }
}

// "Both" is in the hide and the show list and ends up active, which proves that showing comes
// after hiding. "Gone" is first shown and then destroyed. The null entry in the hide list must be
// skipped.
TEST(ShowHideDestroyLists, HideThenShowThenDestroy) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"id": "both", "name": "Both"}, {"id": "gone", "name": "Gone", "active": false}, {"id": "calm", "name": "Calm"},
      {"name": "Lists", "components": [{"type": "ScManager", "fields": {"ClsGosHandleAtStart": {
        "GosToHide": [{"ref": "both"}, null], "GosToShow": [{"ref": "both"}, {"ref": "gone"}],
        "GosToDestroy": [{"ref": "gone"}]}}}]}]})",
                              "Menu", 1));
  // A Ref turns false once its object is destroyed, so it can still be tested after the step, when
  // a plain pointer would dangle.
  Ref<SceneObject> gone = h.FindAny("Gone");
  UiManager& ui = UiManager::Instance();
  ui.FncEnableDisableGos(ScManager::Instance().ClsGosHandleAtStart);
  EXPECT_TRUE(h.FindAny("Both")->activeSelf());
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->activeSelf());  // shown, and still there until the end of the frame
  EXPECT_TRUE(h.FindAny("Calm")->activeSelf());
  h.Step();
  EXPECT_FALSE(gone);
  ui.FncEnableDisableGos(ClassGoEnableDisable{});  // three empty lists change nothing
  EXPECT_TRUE(h.FindAny("Both")->activeSelf());
}

}  // namespace
}  // namespace tinwing::game::test
