// The store's part of the start-up: opened on a thread while the window opens, and the first
// scene's backup left until the first frame has been shown. Both must keep what a plain start
// gives: the same store, the same failures, a backup at every scene start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backends/sqlite/sqlite_store.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/store.h"
#include "platform/world.h"
#include "support/temp_dir.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

EngineConfig StoreConfig(const TempDir& dir, bool headless) {
  EngineConfig config;
  config.contentDir = TINWING_CONTENT_DIR;
  config.generatedDir = TINWING_GENERATED_DIR;
  config.dataDir = dir.path().string();
  config.useStore = true;
  config.headless = headless;
  return config;
}

constexpr const char* kEmptyScene = R"({"objects":[{"name":"Ground"}]})";

TEST(StoreStart, AStoreOpenedEarlyIsTheOneInitWouldOpen) {
  TempDir dir("tinwing_store_start");
  const EngineConfig config = StoreConfig(dir, true);
  {
    Engine engine;
    std::string error;
    engine.BeginStoreOpen(config);
    ASSERT_TRUE(engine.Init(config, error)) << error;
    engine.world().store().SetInt("MoneyInBank", 120);
    engine.Shutdown();
  }
  // Opened early again, the store holds what the last run wrote, and keeps taking writes.
  Engine engine;
  std::string error;
  engine.BeginStoreOpen(config);
  ASSERT_TRUE(engine.Init(config, error)) << error;
  EXPECT_EQ(engine.world().store().GetInt("MoneyInBank"), 120);
  engine.world().store().SetInt("MoneyInBank", 130);
  engine.Shutdown();
  EXPECT_TRUE(engine.world().store().saveProblem().empty());
}

TEST(StoreStart, AStoreInUseFailsInitWhetherOpenedEarlyOrNot) {
  for (const bool early : {true, false}) {
    SCOPED_TRACE(early ? "opened early" : "opened by Init");
    TempDir dir("tinwing_store_start");
    const EngineConfig config = StoreConfig(dir, true);
    std::string error;
    // The lock is per opening, so a second opening in this process is refused like another
    // process would be.
    auto holder = SqlitePreferenceStore::Open(config.dataDir, error);
    ASSERT_TRUE(holder) << error;
    Engine engine;
    if (early) engine.BeginStoreOpen(config);
    EXPECT_FALSE(engine.Init(config, error));
    EXPECT_TRUE(engine.dataDirInUse());
    EXPECT_NE(error.find("cannot open the preference store in " + config.dataDir),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("another Tinwing process"), std::string::npos) << error;
  }
}

TEST(StoreStart, AnEarlyOpeningForAnotherDirectoryIsNotUsed) {
  TempDir first("tinwing_store_start");
  TempDir second("tinwing_store_start");
  std::string error;
  {
    Engine engine;
    engine.BeginStoreOpen(StoreConfig(first, true));
    ASSERT_TRUE(engine.Init(StoreConfig(second, true), error)) << error;
    engine.world().store().SetInt("MoneyInBank", 7);
    engine.Shutdown();
    // The unused opening let go of its directory.
    EXPECT_TRUE(SqlitePreferenceStore::Open(first.path().string(), error)) << error;
  }
  auto reopened = SqlitePreferenceStore::Open(second.path().string(), error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->GetInt("MoneyInBank"), 7);
}

// When the first scene's backup is on disk: with a window it waits for the frame after the first
// one shown, or for the quit if no second frame comes; without one it is taken at once.
TEST(StoreStart, TheFirstScenesBackupWaitsForTheFirstFrameOnlyWithAWindow) {
  struct Case {
    const char* name;
    bool headless;
    int frames;
    bool quit;
    bool backup;
  };
  const Case cases[] = {
      {"headless, no frame", true, 0, false, true},
      {"windowed, no frame", false, 0, false, false},
      {"windowed, first frame", false, 1, false, false},
      {"windowed, second frame", false, 2, false, true},
      {"windowed, quit after the first frame", false, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("tinwing_store_start");
    Engine engine;
    InstallCoreTypes(engine);
    std::string error;
    ASSERT_TRUE(engine.Init(StoreConfig(dir, c.headless), error)) << error;
    ASSERT_TRUE(engine.LoadSceneFromText(kEmptyScene, "Test", 3, error)) << error;
    for (int i = 0; i < c.frames; ++i) engine.RunFrame(1.0f / 60.0f);
    if (c.quit) engine.Shutdown();
    EXPECT_EQ(fs::exists(dir.path() / "prefs.db.bak"), c.backup);
  }
}

TEST(StoreStart, LaterScenesTakeTheirBackupAtOnce) {
  TempDir dir("tinwing_store_start");
  Engine engine;
  InstallCoreTypes(engine);
  std::string error;
  ASSERT_TRUE(engine.Init(StoreConfig(dir, false), error)) << error;
  ASSERT_TRUE(engine.LoadSceneFromText(kEmptyScene, "Test", 3, error)) << error;
  engine.RunFrame(1.0f / 60.0f);
  engine.RunFrame(1.0f / 60.0f);
  const fs::path backup = dir.path() / "prefs.db.bak";
  ASSERT_TRUE(fs::exists(backup));
  fs::remove(backup);
  engine.world().store().SetInt("MoneyInBank", 40);
  ASSERT_TRUE(engine.LoadSceneFromText(kEmptyScene, "Test", 3, error)) << error;
  ASSERT_TRUE(fs::exists(backup));
  auto copy = SqlitePreferenceStore::OpenFile(backup.string(), error);
  ASSERT_TRUE(copy) << error;
  EXPECT_EQ(copy->GetInt("MoneyInBank"), 40);
}

}  // namespace
}  // namespace tinwing
