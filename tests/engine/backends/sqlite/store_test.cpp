/*
 * Runs one set of reading, writing and listing rules against both the SQLite store and the
 * in-memory one, then tests what a file on disk adds: reopening, a writer killed mid-stream,
 * damaged files and a directory that cannot be made. The shared cases take their store from a
 * factory in the test parameter, which is given a fresh temporary directory, so no keys carry over
 * between them. The SQLite cases open by directory, where the file is prefs.db, or by file path
 * when they also need the integrity check. The kill test forks before a store is open, since a
 * SQLite connection must not be carried across a fork.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/backends/headless/memory_store.h"
#include "engine/backends/sqlite/sqlite_store.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

// A failed open records a test failure but still returns null, so a caller that must not go on
// needs its own ASSERT. The result is the base interface; a test that wants SQLite-specific calls
// has to cast it back.
std::unique_ptr<PreferenceStore> OpenOrFail(const fs::path& dir) {
  std::string error;
  auto store = SqlitePreferenceStore::Open(dir.string(), error);
  EXPECT_TRUE(store) << error;
  return store;
}

// Both stores keep the same reading rules; each case runs on both.
struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<PreferenceStore>(const fs::path&)> make;
};

class StoreRules : public testing::TestWithParam<StoreKind> {
 protected:
  TempDir dir_;
  // Built from dir_, so it must stay declared after it. Destruction runs in reverse, which closes
  // the store before its directory is removed.
  std::unique_ptr<PreferenceStore> store_ = GetParam().make(dir_.path());
};

TEST_P(StoreRules, MissingKeysReadZeroOrTheFallback) {
  PreferenceStore& s = *store_;
  EXPECT_EQ(s.GetInt("Coins"), 0);
  EXPECT_EQ(s.GetFloat("SdrMusicVal"), 0.0f);
  EXPECT_EQ(s.GetString("Name"), "");
  EXPECT_EQ(s.GetInt("Coins", 5), 5);
  EXPECT_EQ(s.GetFloat("SdrMusicVal", -3.5f), -3.5f);
  EXPECT_EQ(s.GetString("Name", "pilot"), "pilot");
  // The reads above passed fallbacks such as 5; the key is still absent, so a fallback is returned
  // without being stored.
  EXPECT_FALSE(s.HasKey("Coins"));
}

TEST_P(StoreRules, KindsConvertOnRead) {
  PreferenceStore& s = *store_;
  s.SetInt("i", -7);
  s.SetFloat("f", -2.75f);
  // Far above the int range, where a plain cast would be undefined; the read as int has to clamp
  // to INT_MAX.
  s.SetFloat("big", 1e20f);
  s.SetString("t", "12");
  // INT_MAX has no exact float form. The expected float goes through the same cast, which rounds
  // it to 2147483648.
  s.SetInt("max", INT_MAX);
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asText;
  } cases[] = {
      {"i", -7, -7.0f, ""},
      {"f", -2, -2.75f, ""},  // float read as int truncates toward zero
      {"big", INT_MAX, 1e20f, ""},
      {"t", 0, 0.0f, "12"},  // text read as a number is 0, not parsed
      {"max", INT_MAX, static_cast<float>(INT_MAX), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(s.HasKey(c.key));
    // The fallbacks 99 and "fallback" match no expected value, so a 0 or "" proves that a present
    // key of another kind reads as that kind's zero, not as if it were missing.
    EXPECT_EQ(s.GetInt(c.key, 99), c.asInt);
    EXPECT_EQ(s.GetFloat(c.key, 99), c.asFloat);
    EXPECT_EQ(s.GetString(c.key, "fallback"), c.asText);
  }
  s.SetString("i", "now text");  // a key changes kind when rewritten
  EXPECT_EQ(s.GetInt("i"), 0);
  EXPECT_EQ(s.GetString("i"), "now text");
  s.SetFloat("f", std::nanf(""));  // refused: keeps the last good value
  EXPECT_EQ(s.GetFloat("f"), -2.75f);
}

TEST_P(StoreRules, HostileAndOddKeysAndValuesRoundTrip) {
  PreferenceStore& s = *store_;
  // Pasted into an SQL string, the quote would end the literal and the rest would run as a
  // statement. It serves as key and value, with Coins written first to show that earlier rows are
  // still there.
  const std::string hostile = "a'); DROP TABLE prefs;--";
  // The length is explicit because a plain literal would stop at the NUL after 3 characters. The
  // check on "nul" below then shows that the key was not cut there either.
  const std::string withNul("nul\0inside", 10);
  s.SetInt("Coins", 10);
  s.SetString(hostile, hostile);
  s.SetInt(withNul, 3);
  s.SetString("", "empty key");
  s.SetString("quote\"s", std::string("\0\n\t'\"\\", 6));
  EXPECT_EQ(s.GetString(hostile), hostile);
  EXPECT_EQ(s.GetInt(withNul), 3);
  EXPECT_FALSE(s.HasKey("nul"));
  EXPECT_EQ(s.GetString(""), "empty key");
  EXPECT_EQ(s.GetString("quote\"s"), std::string("\0\n\t'\"\\", 6));
  EXPECT_EQ(s.GetInt("Coins"), 10);  // the table is still there
}

TEST_P(StoreRules, DeleteKeyAndDeleteAll) {
  PreferenceStore& s = *store_;
  s.SetInt("a", 1);
  s.SetFloat("b", 2);
  s.SetString("c", "3");
  s.DeleteKey("a");
  s.DeleteKey("never there");
  EXPECT_FALSE(s.HasKey("a"));
  // The fallback 4 comes back, so the key was removed and not just set to 0.
  EXPECT_EQ(s.GetInt("a", 4), 4);
  EXPECT_TRUE(s.HasKey("b"));
  s.DeleteAll();
  for (const char* k : {"a", "b", "c"}) EXPECT_FALSE(s.HasKey(k)) << k;
  s.SetInt("a", 5);  // usable after clearing
  EXPECT_EQ(s.GetInt("a"), 5);
}

TEST_P(StoreRules, AddIntStartsFromZeroAndHoldsItsLimits) {
  PreferenceStore& s = *store_;
  EXPECT_EQ(s.AddInt("Bank", 5), 5);  // missing counts as 0
  EXPECT_EQ(s.AddInt("Bank", -8), -3);
  EXPECT_EQ(s.AddInt("Bank", 0), -3);
  s.SetInt("Big", INT_MAX - 1);
  EXPECT_EQ(s.AddInt("Big", 10), INT_MAX);  // saturates instead of wrapping
  s.SetInt("Low", INT_MIN + 1);
  EXPECT_EQ(s.AddInt("Low", -10), INT_MIN);
  // The missing key starts at 0, so 0 + 50 is held to the upper bound 20; then 20 - 100 is held to
  // the lower bound 0.
  EXPECT_EQ(s.AddInt("Capped", 50, 0, 20), 20);
  EXPECT_EQ(s.AddInt("Capped", -100, 0, 20), 0);
  s.SetFloat("F", 7.5f);  // another kind counts as 0 and becomes an integer
  EXPECT_EQ(s.AddInt("F", 2), 2);
  s.SetString("T", "40");
  EXPECT_EQ(s.AddInt("T", 1), 1);
  // T is now the integer 1, so reading it as text gives "" and not the fallback "x": the key
  // exists, but is of another kind.
  EXPECT_EQ(s.GetString("T", "x"), "");
  EXPECT_EQ(s.GetInt("Bank"), -3);
}

// The listing is what reads see, in key order and of the kind written, whether a change is still
// waiting for the disk or not.
TEST_P(StoreRules, EntriesListWhatReadsSee) {
  PreferenceStore& s = *store_;
  s.SetInt("Old", 1);
  s.SetString("Gone", "x");
  s.AtSafePoint(SafePoint::SceneStart);  // written through, for the SQLite store
  // Gone is already on disk here, so its pending deletion has to hide a stored row, while the
  // three new keys have to be merged in among the stored ones.
  s.DeleteKey("Gone");
  s.SetFloat("Level", -6.5f);
  s.AddInt("Bank", 40);
  s.SetString("Name", std::string("T\0n", 3));
  const std::vector<StoredEntry> expected = {
      {"Bank", 40}, {"Level", -6.5f}, {"Name", std::string("T\0n", 3)}, {"Old", 1}};
  EXPECT_EQ(s.Entries(), expected);
  // Writing the pending changes out must leave the listing as it was.
  s.AtSafePoint(SafePoint::SceneStart);
  EXPECT_EQ(s.Entries(), expected);
  s.DeleteAll();
  // Written after the clear and before a safe point: the listing must drop the four older entries
  // yet keep this one.
  s.SetInt("New", 2);
  EXPECT_EQ(s.Entries(), (std::vector<StoredEntry>{{"New", 2}}));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreRules,
    testing::Values(StoreKind{"Sqlite", [](const fs::path& d) { return OpenOrFail(d); }},
                    StoreKind{"Memory",
                              [](const fs::path&) -> std::unique_ptr<PreferenceStore> {
                                return std::make_unique<MemoryPreferenceStore>();
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return info.param.name; });

TEST(SqliteStore, ValuesSurviveReopeningAndTheDataDirIsCreated) {
  TempDir dir;
  const fs::path nested = dir.path() / "deeper" / "data";
  {
    // The inner scope destroys this store before the file is opened again. No safe point is
    // passed, so the values read back below also show that closing saves what was set.
    auto store = OpenOrFail(nested);
    store->SetInt("Coins", 123);
    store->SetFloat("SdrSfxVal", -12.5f);
    store->SetString("Name", "Tin");
  }
  EXPECT_TRUE(fs::exists(nested / "prefs.db"));
  auto store = OpenOrFail(nested);
  EXPECT_EQ(store->Entries(),
            (std::vector<StoredEntry>{{"Coins", 123}, {"Name", "Tin"}, {"SdrSfxVal", -12.5f}}));
  EXPECT_EQ(store->GetInt("Coins"), 123);
  EXPECT_EQ(store->GetFloat("SdrSfxVal"), -12.5f);
  EXPECT_EQ(store->GetString("Name"), "Tin");
}

TEST(SqliteStore, AcknowledgedWritesSurviveSigkillOfTheWriter) {
  TempDir dir;
  const fs::path db = dir.path() / "prefs.db";
  int acks[2];
  ASSERT_EQ(::pipe(acks), 0);
  // The pipe carries the index of each finished round from child to parent. The child leaves
  // through _exit, so it does not run the test program's own exit handlers.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(acks[0]);
    std::string error;
    auto store = SqlitePreferenceStore::OpenFile(db.string(), error);
    if (!store) ::_exit(2);
    // Writes until killed; each index is acknowledged once the store says its writes are.
    for (int i = 0;; ++i) {
      store->SetInt("coin" + std::to_string(i), i * 7);
      store->AddInt("bank", 1);
      // Must come before the pipe write: an index sent earlier would promise data that a kill
      // could still lose.
      store->WaitForWrites();
      if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(3);
    }
  }
  ::close(acks[1]);
  // The parent's write end is closed just above; while it stayed open, the draining loop after the
  // kill would wait forever instead of seeing the end of the pipe.
  int last = -1;
  int value = 0;
  while (last < 150 && ::read(acks[0], &value, sizeof value) == sizeof value) last = value;
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a kill from a child that left by itself with code 2 or 3, because kill also succeeds on
  // a child that has exited but was not yet waited for.
  EXPECT_TRUE(WIFSIGNALED(status));
  // Acknowledgements already in the pipe count too.
  while (::read(acks[0], &value, sizeof value) == sizeof value) last = value;
  ::close(acks[0]);
  ASSERT_GE(last, 150);

  std::string error;
  auto store = SqlitePreferenceStore::OpenFile(db.string(), error);
  ASSERT_TRUE(store) << error;
  EXPECT_TRUE(store->CheckIntegrity());
  for (int i = 0; i <= last; ++i) {
    ASSERT_TRUE(store->HasKey("coin" + std::to_string(i))) << i << " of " << last;
    ASSERT_EQ(store->GetInt("coin" + std::to_string(i)), i * 7);
  }
  // Every acknowledged addition, and at most the one under way when the kill came.
  EXPECT_GE(store->GetInt("bank"), last + 1);
  // With last at 150, rounds 0 to 150 are acknowledged, so the bank holds 151, or 152 if the next
  // round's addition reached the file before its index was sent.
  EXPECT_LE(store->GetInt("bank"), last + 2);
}

// Damaged files: each is moved aside, kept byte for byte, and a fresh store opens.
TEST(SqliteStore, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"garbage bytes",
       [](const fs::path& db) {
         std::ofstream out(db, std::ios::binary);
         // A fixed pattern that starts with byte 17, so it cannot pass for an SQLite header and
         // gives the same file on each run.
         for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 131 + 17) & 0xff));
       }},
      {"pages overwritten behind a valid header",
       [](const fs::path& db) {
         {
           std::string error;
           // Closed by the inner scope before the raw write. The 400 values of 200 bytes come to
           // 80,000 bytes, well past the region overwritten below.
           auto store = SqlitePreferenceStore::OpenFile(db.string(), error);
           ASSERT_TRUE(store) << error;
           // Appended rather than "k" + ...: GCC 12's -Wrestrict misreads that form at -O3.
           for (int i = 0; i < 400; ++i)
             store->SetString(std::string("k").append(std::to_string(i)), std::string(200, 'x'));
         }
         std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
         // Skips the first 4096 bytes, which hold the header, so the file still looks like a
         // database until its later pages are read.
         f.seekp(4096 + 100);
         for (int i = 0; i < 3 * 4096; ++i) f.put(static_cast<char>(0xA5));
       }},
      {"a directory in its place", [](const fs::path& db) { fs::create_directories(db / "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path db = dir.path() / "prefs.db";
    c.damage(db);
    // The log count runs on across cases, so the check is on the difference.
    const int errors = LogCount(LogLevel::Error);
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(LogCount(LogLevel::Error), errors + 1);
    EXPECT_NE(LastLogProblem().find("moved it to"), std::string::npos) << LastLogProblem();
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
    }
    EXPECT_GE(aside, 1);
    EXPECT_EQ(store->GetInt("k1"), 0);
    store->SetInt("Coins", 4);
    EXPECT_EQ(store->GetInt("Coins"), 4);
    EXPECT_TRUE(static_cast<SqlitePreferenceStore&>(*store).CheckIntegrity());
  }
}

TEST(SqliteStore, AnUnusableDirectoryIsAnErrorNotACrash) {
  TempDir dir;
  const fs::path file = dir.path() / "not_a_dir";
  // The temporary stream closes at the end of this statement, so a regular file stands where a
  // directory is needed. Creating data under it fails even for root, which a permission bit would
  // not ensure.
  std::ofstream(file) << "x";
  std::string error;
  auto store = SqlitePreferenceStore::Open((file / "data").string(), error);
  EXPECT_FALSE(store);
  EXPECT_NE(error.find("data directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace tinwing
