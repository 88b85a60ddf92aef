#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"

namespace tinwing {
namespace {

TEST(Log, CountsEveryLevelFromManyThreadsAndWritesTheFile) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tinwing_log_" + std::to_string(::getpid()) + ".log");
  ASSERT_TRUE(OpenLogFile(path.string()));
  SetLogLevel(LogLevel::Error);  // warnings below the level are counted, not printed or written
  const int before = LogCount(LogLevel::Warning);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) LogWarning("worker warning");
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(LogCount(LogLevel::Warning), before + 8 * 500);
  LogError("disk on fire");
  EXPECT_EQ(LastLogProblem(), "disk on fire");
  CloseLogFile();
  SetLogLevel(LogLevel::Info);

  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("[error] disk on fire"), std::string::npos);
  EXPECT_EQ(text.str().find("worker warning"), std::string::npos);
  std::filesystem::remove(path);
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Lines logged before the first log file of a process opens are kept for it: this needs a
// process that has never opened one, so it runs in a fresh one (below).
void CheckTheFileHoldsLinesFromBeforeItOpenedAndKeepsThePreviousRun() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tinwing_log_runs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "tinwing.log";
  {
    std::ofstream previous(path);
    previous << "the previous run\n";
  }
  LogInfo("logged before the file opened");
  ASSERT_TRUE(OpenLogFile(path.string()));
  EXPECT_EQ(LogFilePath(), path.string());
  LogInfo("logged after");
  CloseLogFile();
  LogInfo("logged once closed");

  const std::string text = ReadText(path);
  const auto early = text.find("[info] logged before the file opened");
  ASSERT_NE(early, std::string::npos) << text;
  EXPECT_LT(early, text.find("[info] logged after"));
  EXPECT_EQ(text.find("the previous run"), std::string::npos);
  EXPECT_EQ(text.find("once closed"), std::string::npos);
  EXPECT_EQ(ReadText(dir.string() + "/tinwing.log.1"), "the previous run\n");

  // A third run: the second becomes .1, and the early lines went into one file only.
  ASSERT_TRUE(OpenLogFile(path.string()));
  CloseLogFile();
  EXPECT_NE(ReadText(dir.string() + "/tinwing.log.1").find("logged after"), std::string::npos);
  EXPECT_EQ(ReadText(path).find("logged before"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The "threadsafe" style starts the test binary again for this test alone, so the check runs in a
// process where no other test has opened a log file, however the tests are run.
TEST(LogDeathTest, TheFileHoldsLinesFromBeforeItOpenedAndKeepsThePreviousRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CheckTheFileHoldsLinesFromBeforeItOpenedAndKeepsThePreviousRun();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Log, AFileThatCannotBeOpenedWarnsOnceAndLeavesStderr) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tinwing_log_bad_" + std::to_string(::getpid()));
  // A directory where the file should be: no process, not even root, can open it for writing.
  std::filesystem::create_directories(dir / "tinwing.log");
  const std::string path = (dir / "tinwing.log").string();
  const int before = LogCount(LogLevel::Warning);
  EXPECT_FALSE(OpenLogFile(path));
  EXPECT_FALSE(OpenLogFile(path));
  EXPECT_EQ(LogCount(LogLevel::Warning), before + 1);
  EXPECT_NE(LastLogProblem().find(path), std::string::npos);
  EXPECT_EQ(LogFilePath(), "");
  EXPECT_TRUE(std::filesystem::is_directory(path));  // not moved aside as a previous log
  LogInfo("still logging");
  std::filesystem::remove_all(dir);
}

TEST(Log, OnceKeysLogOnlyTheFirstTime) {
  const int before = LogCount(LogLevel::Warning);
  for (int i = 0; i < 3; ++i) LogWarningOnce("log-test-key", "first");
  LogWarningOnce("log-test-other", "second");
  EXPECT_EQ(LogCount(LogLevel::Warning), before + 2);
}

TEST(Random, RangesStayInsideTheirBoundsAndRepeatWithTheSeed) {
  Random r;
  r.Seed(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    const float f = r.Range(1.5f, 2.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_EQ(seen.size(), 5u);  // every value of [-2, 3) appears
  EXPECT_EQ(r.Range(7, 7), 7);
  EXPECT_EQ(r.Range(7, 3), 7);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);

  Random a, b;
  a.Seed(9);
  b.Seed(9);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
}

}  // namespace
}  // namespace tinwing
