// The data directory's named files: plain names only, whole replacements that keep the old file
// when the new one cannot be written, and no disk at all for a run on a memory store.
#include "engine/services/data_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "platform/log.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

// A new empty directory for each use. The process id keeps parallel runs apart and the counter
// keeps uses within one run apart.
struct TempDir {
  TempDir() {
    path = fs::temp_directory_path() /
           ("tinwing-datafiles-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not throw, which matters in a destructor.
    fs::remove_all(path, ec);
  }
  fs::path path;
  static inline int counter = 0;
};

// Reads past the DataFiles classes, so the tests see what is really on disk. A missing file gives
// an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DataFiles, OnlyPlainNamesAreReadOrWritten) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {
      {"best_run.twg", true},
      {"A-1.b_c", true},
      {"", false},
      {".hidden", false},
      {"..", false},
      {"../best_run.twg", false},
      {"a/b", false},
      {"/etc/passwd", false},
      {"sp ace", false},
      {"new\nline", false},
      {std::string(65, 'a'), false},
      {std::string(64, 'a'), true},
  };
  TempDir dir;
  DiskDataFiles disk(dir.path.string());
  MemoryDataFiles memory;
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainDataFileName(c.name), c.plain) << c.name;
    // Names that pass are checked against the rule only. The others must also be turned down by
    // all three operations of both stores.
    if (c.plain) continue;
    for (DataFiles* files : {static_cast<DataFiles*>(&disk), static_cast<DataFiles*>(&memory)}) {
      EXPECT_FALSE(files->Replace(c.name, "x")) << c.name;
      EXPECT_FALSE(files->Remove(c.name)) << c.name;
      std::string bytes, error;
      // A bad name is Failed and not Missing, so a caller cannot take it for a file that is just
      // not there yet.
      EXPECT_EQ(files->Read(c.name, 100, bytes, error), DataFileRead::Failed) << c.name;
      EXPECT_NE(error.find("not a plain file name"), std::string::npos) << error;
    }
  }
  // Disk writes are done in the background, so an empty directory proves nothing until they have
  // finished.
  disk.WaitForWrites();
  EXPECT_TRUE(fs::is_empty(dir.path));
  EXPECT_FALSE(fs::exists(dir.path.parent_path() / "best_run.twg"));
}

TEST(DataFiles, ReplaceWritesTheWholeFileAndReadSeesIt) {
  TempDir dir;
  DiskDataFiles files(dir.path.string());
  std::string bytes, error;
  EXPECT_EQ(files.Read("best_run.twg", 100, bytes, error), DataFileRead::Missing);
  const std::string first(5000, 'a');
  // 70003 bytes with a NUL inside: longer than the first content, and cut short by anything that
  // treats it as a C string.
  const std::string second = std::string("b\0c", 3) + std::string(70000, 'd');
  ASSERT_TRUE(files.Replace("best_run.twg", first));
  ASSERT_TRUE(files.Replace("best_run.twg", second));
  // A read waits for the replacements asked for before it.
  ASSERT_EQ(files.Read("best_run.twg", second.size(), bytes, error), DataFileRead::Read) << error;
  EXPECT_EQ(bytes, second);
  EXPECT_FALSE(fs::exists(dir.path / "best_run.twg.tmp"));
  // A file longer than the reader allows is not read.
  EXPECT_EQ(files.Read("best_run.twg", second.size() - 1, bytes, error), DataFileRead::Failed);
  // The string still held the earlier content, so a failed read has to clear it.
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(error.find("more than the"), std::string::npos) << error;
}

TEST(DataFiles, RemoveComesInOrderWithReplacements) {
  TempDir dir;
  DiskDataFiles disk(dir.path.string());
  MemoryDataFiles memory;
  // Both stores go through the same steps, so code tested on the memory store can rely on the same
  // order on disk.
  for (DataFiles* files : {static_cast<DataFiles*>(&disk), static_cast<DataFiles*>(&memory)}) {
    std::string bytes, error;
    EXPECT_TRUE(files->Remove("best_run.twg"));  // nothing there: no error
    ASSERT_TRUE(files->Replace("best_run.twg", "one"));
    ASSERT_TRUE(files->Remove("best_run.twg"));
    EXPECT_EQ(files->Read("best_run.twg", 100, bytes, error), DataFileRead::Missing);
    ASSERT_TRUE(files->Replace("best_run.twg", "two"));
    ASSERT_EQ(files->Read("best_run.twg", 100, bytes, error), DataFileRead::Read);
    EXPECT_EQ(bytes, "two");
  }
  // No wait is needed, because the last Read in the loop already waited for the writes before it.
  EXPECT_EQ(Slurp(dir.path / "best_run.twg"), "two");
}

TEST(DataFiles, AFailedWriteKeepsTheOldFileAndSaysWhich) {
  TempDir dir;
  { std::ofstream(dir.path / "best_run.twg", std::ios::binary) << "old path"; }
  // The temporary file cannot be created where a directory stands.
  fs::create_directories(dir.path / "best_run.twg.tmp");
  DiskDataFiles files(dir.path.string());
  const int warnings = LogCount(LogLevel::Warning);
  // True means only that the write was accepted. The failure comes later in the background and
  // shows up as a warning in the log.
  ASSERT_TRUE(files.Replace("best_run.twg", "new path"));
  files.WaitForWrites();
  EXPECT_EQ(Slurp(dir.path / "best_run.twg"), "old path");
  EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);
  EXPECT_NE(LastLogProblem().find("best_run.twg"), std::string::npos) << LastLogProblem();
  EXPECT_NE(LastLogProblem().find("kept as it was"), std::string::npos) << LastLogProblem();
}

TEST(DataFiles, FilesGoWhereTheStoreGoes) {
  for (bool useStore : {false, true}) {
    // Declared outside the engine's block, so the directory outlives the engine and can be looked
    // at after its last writes.
    TempDir dir;
    {
      Engine engine;
      EngineConfig config;
      config.contentDir = TINWING_CONTENT_DIR;
      config.dataDir = dir.path.string();
      config.useStore = useStore;
      std::string error;
      ASSERT_TRUE(engine.Init(config, error)) << error;
      DataFiles& files = engine.world().dataFiles();
      // With useStore off the same calls work and read back the same bytes, but from memory. Only
      // persistent and the directory tell the two apart.
      EXPECT_EQ(files.persistent(), useStore);
      ASSERT_TRUE(files.Replace("best_run.twg", "path"));
      std::string bytes;
      ASSERT_EQ(files.Read("best_run.twg", 100, bytes, error), DataFileRead::Read);
      EXPECT_EQ(bytes, "path");
    }  // the engine finishes its writes as it goes
    EXPECT_EQ(fs::exists(dir.path / "best_run.twg"), useStore) << "useStore " << useStore;
  }
}

}  // namespace
}  // namespace tinwing
