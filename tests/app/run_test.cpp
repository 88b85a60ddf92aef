// The tinwing program itself, run as a child process: what a player sees before the engine
// starts (the command line's checks) and the run's log file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_binary.h"

namespace tinwing::test {
namespace {

namespace fs = std::filesystem;

using Result = BinaryRun;

// stdout and stderr together
Result RunTinwing(const std::string& args) { return RunBinary(args, Stderr::Kept); }

std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tinwing_run_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string DataDir() const { return "--data-dir '" + dir_.string() + "'"; }
  fs::path dir_;
};

// With no display at all, a wrong scene is still reported as a wrong scene: the check comes
// before the window is tried.
TEST_F(RunTest, AnUnknownSceneListsTheScenesBeforeAnyWindowOpens) {
  for (const char* scene : {"NoSuchScene", "99"}) {
    SCOPED_TRACE(scene);
    const Result r = RunTinwing(std::string("--scene ") + scene + " " + DataDir());
    EXPECT_EQ(r.exitCode, 64) << r.output;
    EXPECT_NE(r.output.find("--scene"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 S1_MainMenu"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("3 S3_CityToy"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("display"), std::string::npos) << r.output;
  }
}

TEST_F(RunTest, TheLogFileHoldsTheRunFromItsFirstLineAndKeepsThePreviousOne) {
  const std::string args = "--headless --scene S3_CityToy --frames 3 " + DataDir();
  ASSERT_EQ(RunTinwing(args).exitCode, 0);
  const std::string first = ReadText(dir_ / "tinwing.log");
  // The first line is logged in main, before the engine starts.
  EXPECT_EQ(first.find("tinwing starting"), first.find(']') + 2) << first;
  const Result second = RunTinwing(args + " --seed 5");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(ReadText(dir_ / "tinwing.log.1"), first);
  // Every line on stderr is in the file too (stderr lines read "tinwing [level] text").
  const std::string log = ReadText(dir_ / "tinwing.log");
  std::istringstream lines(second.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("tinwing [", 0) != 0) continue;
    EXPECT_NE(log.find(line.substr(std::string("tinwing ").size())), std::string::npos) << line;
  }

  // So is the reason a run stops.
  const Result failed =
      RunTinwing("--headless --content '" + (dir_ / "none").string() + "' " + DataDir());
  EXPECT_EQ(failed.exitCode, 65);
  const std::size_t at = failed.output.find("tinwing [error] ");
  ASSERT_NE(at, std::string::npos) << failed.output;
  const std::size_t from = at + std::string("tinwing ").size();
  const std::string reason = failed.output.substr(from, failed.output.find('\n', at) - from);
  EXPECT_NE(ReadText(dir_ / "tinwing.log").find(reason), std::string::npos) << reason;
}

}  // namespace
}  // namespace tinwing::test
