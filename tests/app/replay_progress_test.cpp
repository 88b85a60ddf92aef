// A run recorded over stored progress (an airplane bought and flown, the up / down switch, a
// bank) replays to the same end: the replay's in-memory store starts from what the recorded run
// found, and the user's store is left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/run_binary.h"
#include "engine/backends/sqlite/sqlite_store.h"

namespace tinwing::test {
namespace {

namespace fs = std::filesystem;

using Result = BinaryRun;

// stdout only
Result RunGame(const std::string& args) { return RunBinary(args, Stderr::Dropped); }

// The last summary line without its wall-clock figures.
std::string Summary(const std::string& output) {
  const std::size_t at = output.rfind("{\"frames\"");
  if (at == std::string::npos) return {};
  const std::string line = output.substr(at, output.find('\n', at) - at);
  return std::regex_replace(line, std::regex(",\"frame_ms_[a-z0-9]+\":[-0-9.e+]+"), "");
}

std::vector<StoredEntry> StoreContents(const fs::path& dataDir) {
  std::string error;
  auto store = SqlitePreferenceStore::Open(dataDir.string(), error);
  EXPECT_TRUE(store) << error;
  return store ? store->Entries() : std::vector<StoredEntry>{};
}

class ReplayOverProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tinwing_replay_progress_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Up held, then a slide to the left: the up / down switch decides whether it climbs or dives.
    std::ofstream(dir_ / "steer.json") << R"([
      {"do": "axis", "axis": "Vertical", "value": 1, "after": 1},
      {"do": "axis", "axis": "Horizontal", "value": -1, "after": 2},
      {"do": "axis", "axis": "Horizontal", "value": 0, "after": 0.5},
      {"do": "axis", "axis": "Vertical", "value": 0, "after": 2}
    ])";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Records the steered city run over the store in `dataDir`; returns its summary.
  std::string Record(const fs::path& dataDir, const fs::path& replay) {
    const Result r = RunGame(
        "--headless --scene S3_CityToy --frames 900 --dt 0.0166667 --seed 7 "
        "--script '" +
        (dir_ / "steer.json").string() + "' --data-dir '" + dataDir.string() + "' --record '" +
        replay.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return Summary(r.output);
  }

  fs::path dir_;
};

TEST_F(ReplayOverProgress, EndsWhereTheRecordedRunEndedAndLeavesTheStoreAlone) {
  const fs::path progress = dir_ / "progress";
  {
    std::string error;
    auto store = SqlitePreferenceStore::Open(progress.string(), error);
    ASSERT_TRUE(store) << error;
    store->SetInt("PlayerId", 2);  // the Falcon, faster than the first airplane
    store->SetInt("FalconOn", 1);
    store->SetInt("InvertVertical", 1);
    store->SetInt("MoneyInBank", 500);
  }
  const std::string recorded = Record(progress, dir_ / "progress.twr");
  ASSERT_FALSE(recorded.empty());
  const std::vector<StoredEntry> after = StoreContents(progress);

  // Replayed over the same data directory: the same end, and not a value of the store changed.
  const Result replayed = RunGame("--headless --data-dir '" + progress.string() + "' --replay '" +
                                  (dir_ / "progress.twr").string() + "'");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
  EXPECT_EQ(Summary(replayed.output), recorded);
  EXPECT_EQ(StoreContents(progress), after);

  // Replayed elsewhere, from a directory with no store at all: the same end again.
  const Result elsewhere = RunGame("--headless --data-dir '" + (dir_ / "other").string() +
                                   "' --replay '" + (dir_ / "progress.twr").string() + "'");
  ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.output;
  EXPECT_EQ(Summary(elsewhere.output), recorded);
}

// The stored values matter to the run: the same input over a fresh store ends elsewhere (and not
// only in the bank), so a replay that started from an empty store could not match.
TEST_F(ReplayOverProgress, TheStoredValuesChangeTheRun) {
  const fs::path progress = dir_ / "progress";
  {
    std::string error;
    auto store = SqlitePreferenceStore::Open(progress.string(), error);
    ASSERT_TRUE(store) << error;
    store->SetInt("PlayerId", 2);
    store->SetInt("FalconOn", 1);
    store->SetInt("InvertVertical", 1);
  }
  const std::string over = Record(progress, dir_ / "progress.twr");
  const std::string fresh = Record(dir_ / "fresh", dir_ / "fresh.twr");
  ASSERT_FALSE(over.empty());
  ASSERT_FALSE(fresh.empty());
  const std::regex bank(",\"bank\":-?[0-9]+");
  EXPECT_NE(std::regex_replace(over, bank, ""), std::regex_replace(fresh, bank, ""));
  // Each replays to its own end.
  for (const char* name : {"progress.twr", "fresh.twr"}) {
    SCOPED_TRACE(name);
    const Result r = RunGame("--headless --data-dir '" + (dir_ / "replayed").string() +
                             "' --replay '" + (dir_ / name).string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Summary(r.output), std::string(name) == "fresh.twr" ? fresh : over);
  }
}

}  // namespace
}  // namespace tinwing::test
