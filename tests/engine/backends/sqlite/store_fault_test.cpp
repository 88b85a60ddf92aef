// The bank through every fault around the preference store's file: a damaged journal, a damaged
// file, a file that cannot be read or written, a full disk and a second process. Each case is a
// session killed with its journal still full, the fault, a session that lives through the fault,
// and a look at what the file holds afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/backends/sqlite/sqlite_store.h"
#include "game/core/constants.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;
using game::Prefs;

constexpr int kBankAtBackup = 1000;  // bank when the scene-start backup is taken
constexpr int kBankAtKill = 1500;    // bank when the first session is killed
constexpr int kCoin = 7;             // collected by the session that meets the fault
constexpr uid_t kNobody = 65534;

std::unique_ptr<SqlitePreferenceStore> OpenDb(const fs::path& db) {
  std::string error;
  auto store = SqlitePreferenceStore::OpenFile(db.string(), error);
  EXPECT_TRUE(store) << error;
  return store;
}

// A session that collects coins, passes a scene start, collects more, changes a setting many
// times (journal frames the bank's checkpoints do not fold in) and is killed. Each change is
// acknowledged before the next, so that each is its own frame in the journal.
void KilledSession(const fs::path& db) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    auto store = SqlitePreferenceStore::OpenFile(db.string(), error);
    if (!store) ::_exit(2);
    auto acknowledged = [&](auto change) {
      change();
      store->WaitForWrites();
    };
    for (int i = 0; i < kBankAtBackup / 100; ++i)
      acknowledged([&] { store->AddInt(Prefs::MoneyInBank, 100); });
    store->AtSafePoint(SafePoint::SceneStart);
    for (int i = 0; i < (kBankAtKill - kBankAtBackup) / 100; ++i)
      acknowledged([&] { store->AddInt(Prefs::MoneyInBank, 100); });
    for (int i = 0; i < 40; ++i)
      acknowledged([&] { store->SetFloat(Prefs::SdrMusicVal, static_cast<float>(-i)); });
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GT(fs::file_size(db.string() + "-wal"), 32u) << "the kill should leave a full journal";
}

void Overwrite(const fs::path& file, std::uintmax_t offset, std::size_t bytes, char with) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(offset));
  for (std::size_t i = 0; i < bytes; ++i) f.put(with);
}

// Runs `body` in a child process and returns what it returned. As root, the child runs as the
// user "nobody" (root reads and writes any file whatever its mode, so permissions would not bite).
std::string InChild(const fs::path& dir, const std::function<std::string()>& body) {
  if (::geteuid() == 0) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(::chown(e.path().c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  }
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    const std::string result = body();
    if (::write(out[1], result.data(), result.size()) != static_cast<ssize_t>(result.size()))
      ::_exit(4);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return result;
}

struct Fault {
  const char* name;
  std::function<void(const fs::path& db)> damage;
  // Undoes the fault while the session still runs (null: it stays); run as the session's user.
  std::function<void(const fs::path& db)> repair;
  const char* logged;  // in the one error line this fault causes ("" for none)
  const char* notice;  // the store's notice for the player during the session ("" for none)
  int bankSeen;        // bank the session reads when it starts
  int bankHeld;        // bank the session reads after collecting and passing its safe points
  int bankAfter;       // bank in the file after the session
  bool movedAside;     // the file was moved aside (only when really damaged)
};

TEST(StoreFaults, TheBankSurvivesEveryFault) {
  const Fault faults[] = {
      {"journal: flipped bytes in a frame",
       [](const fs::path& db) {
         Overwrite(db.string() + "-wal", 32 + 24 + 4096 + 24 + 2000, 8, '\x5a');
       },
       nullptr, "fails its checksum", "", kBankAtKill, kBankAtKill + kCoin, kBankAtKill + kCoin,
       false},
      {"journal: header overwritten",
       [](const fs::path& db) { Overwrite(db.string() + "-wal", 0, 32, '\0'); }, nullptr,
       "header is damaged", "", kBankAtKill, kBankAtKill + kCoin, kBankAtKill + kCoin, false},
      {"journal: truncated inside a frame",
       [](const fs::path& db) {
         fs::resize_file(db.string() + "-wal", fs::file_size(db.string() + "-wal") / 2 + 100);
       },
       nullptr, "", "", kBankAtKill, kBankAtKill + kCoin, kBankAtKill + kCoin, false},
      {"file: pages overwritten",
       [](const fs::path& db) {
         // Checkpoint the journal in first, so the damage is in the file itself.
         OpenDb(db).reset();
         Overwrite(db, 4096 + 8, 2048, '\xa5');
       },
       nullptr, "restored the backup", "", kBankAtBackup, kBankAtBackup + kCoin,
       kBankAtBackup + kCoin, true},
      {"file: mode 000, repaired during the session",
       [](const fs::path& db) { fs::permissions(db, fs::perms::none); },
       [](const fs::path& db) {
         fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
       },
       "it cannot be read", "permission to read the file is denied", 0, kBankAtKill + kCoin,
       kBankAtKill + kCoin, false},
      {"file: mode 444, repaired during the session",
       [](const fs::path& db) { fs::permissions(db, fs::perms::owner_read); },
       [](const fs::path& db) {
         fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
       },
       "it is read-only", "the file is read-only", kBankAtKill, kBankAtKill + kCoin,
       kBankAtKill + kCoin, false},
      {"file: mode 444 for the whole session",
       [](const fs::path& db) { fs::permissions(db, fs::perms::owner_read); }, nullptr,
       "it is read-only", "the file is read-only", kBankAtKill, kBankAtKill + kCoin, kBankAtKill,
       false},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    TempDir dir("tinwing_fault");
    const fs::path db = dir.path() / "prefs.db";
    KilledSession(db);
    f.damage(db);

    const std::string seen = InChild(dir.path(), [&] {
      const int errorsBefore = LogCount(LogLevel::Error);
      std::string error;
      auto store = SqlitePreferenceStore::OpenFile(db.string(), error);
      if (!store) return "open failed: " + error;
      std::ostringstream out;
      out << "seen=" << store->GetInt(Prefs::MoneyInBank);
      // Collect, then pass the safe points a run passes; the repair comes in between.
      store->AddInt(Prefs::MoneyInBank, 3);
      store->AddInt(Prefs::MoneyInBank, kCoin - 3);
      out << " notice=" << store->saveProblem();
      store->AtSafePoint(SafePoint::Pause);
      if (f.repair) f.repair(db);
      store->AtSafePoint(SafePoint::LevelEnd);
      out << " held=" << store->GetInt(Prefs::MoneyInBank);
      out << " errors=" << LogCount(LogLevel::Error) - errorsBefore;
      out << " log=" << (LogCount(LogLevel::Error) > errorsBefore ? LastLogProblem() : "");
      return out.str();
    });
    SCOPED_TRACE(seen);
    EXPECT_NE(seen.find("seen=" + std::to_string(f.bankSeen) + " "), std::string::npos);
    // Nothing collected is lost while the process lives.
    EXPECT_NE(seen.find("held=" + std::to_string(f.bankHeld) + " "), std::string::npos);
    EXPECT_NE(seen.find(std::string("notice=") + f.notice + " "), std::string::npos);
    if (*f.logged) {
      EXPECT_NE(seen.find(f.logged), std::string::npos);
      // One line for the fault (a damaged journal and a repaired file are told once too).
      EXPECT_NE(seen.find(" errors=1 "), std::string::npos);
    } else {
      EXPECT_NE(seen.find(" errors=0 "), std::string::npos);
    }

    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
    bool aside = false;
    for (const auto& e : fs::directory_iterator(dir.path()))
      aside = aside || e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0;
    EXPECT_EQ(aside, f.movedAside);
    auto after = OpenDb(db);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->CheckIntegrity());
    EXPECT_EQ(after->GetInt(Prefs::MoneyInBank), f.bankAfter);
  }
}

// A small tmpfs filled to the last block: a real full disk. Needs root and mount.
class FullDisk {
 public:
  FullDisk() : dir_("tinwing_full") {
    mounted_ =
        ::geteuid() == 0 && ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return dir_.path(); }
  void Fill() {
    std::ofstream f(dir_.path() / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (f.write(block.data(), block.size()) && f.flush()) {
    }
  }
  void Free() { fs::remove(dir_.path() / "filler"); }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

TEST(StoreFaults, AFullDiskKeepsTheSessionAndSavesItWhenThereIsRoomAgain) {
  FullDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
  const fs::path db = disk.path() / "prefs.db";
  for (const bool fullAtStart : {false, true}) {
    SCOPED_TRACE(fullAtStart ? "full before the session" : "fills during the session");
    fs::remove(db);
    OpenDb(db)->AddInt(Prefs::MoneyInBank, 200);
    std::unique_ptr<SqlitePreferenceStore> store;
    if (!fullAtStart) store = OpenDb(db);
    disk.Fill();
    const int errorsBefore = LogCount(LogLevel::Error);
    if (fullAtStart) store = OpenDb(db);
    for (int i = 0; i < 50; ++i) {
      store->AddInt(Prefs::MoneyInBank, 10);
      store->SetInt("AirplaneOn", 1);
      store->AtSafePoint(SafePoint::Pause);  // retries, and fails, quietly
    }
    EXPECT_EQ(store->saveProblem(), "the disk is full");
    EXPECT_EQ(LogCount(LogLevel::Error), errorsBefore + 1) << LastLogProblem();
    EXPECT_EQ(store->GetInt(Prefs::MoneyInBank), 700);
    disk.Free();
    store->AtSafePoint(SafePoint::SceneStart);
    EXPECT_EQ(store->saveProblem(), "");
    store.reset();
    auto after = OpenDb(db);
    EXPECT_EQ(after->GetInt(Prefs::MoneyInBank), 700);
    EXPECT_EQ(after->GetInt("AirplaneOn"), 1);
    EXPECT_TRUE(after->CheckIntegrity());
  }
}

TEST(StoreFaults, ASecondProcessIsRefusedAndTheFirstKeepsItsStore) {
  TempDir dir("tinwing_lock");
  const fs::path db = dir.path() / "prefs.db";
  auto first = OpenDb(db);
  first->AddInt(Prefs::MoneyInBank, 5);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    bool inUse = false;
    auto second = SqlitePreferenceStore::OpenFile(db.string(), error, &inUse);
    const bool named = error.find("another Tinwing process (pid " + std::to_string(::getppid()) +
                                  ")") != std::string::npos;
    ::_exit(!second && inUse && named ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(first->AddInt(Prefs::MoneyInBank, 5), 10);
  first.reset();  // the lock goes with the store
  EXPECT_EQ(OpenDb(db)->GetInt(Prefs::MoneyInBank), 10);
}

TEST(StoreFaults, TheBackupIsTakenAtASceneStartFromASoundFileOnly) {
  TempDir dir("tinwing_backup");
  const fs::path db = dir.path() / "prefs.db";
  auto store = OpenDb(db);
  store->AddInt(Prefs::MoneyInBank, 40);
  store->AtSafePoint(SafePoint::Pause);
  EXPECT_FALSE(fs::exists(store->backupPath()));  // only a scene start takes one
  store->AtSafePoint(SafePoint::SceneStart);
  ASSERT_TRUE(fs::exists(store->backupPath()));
  EXPECT_EQ(fs::file_size(db.string() + "-wal"), 0u);  // the safe point checkpointed
  store.reset();
  auto backup = OpenDb(db.string() + ".bak");
  EXPECT_EQ(backup->GetInt(Prefs::MoneyInBank), 40);
  EXPECT_TRUE(backup->CheckIntegrity());
}

}  // namespace
}  // namespace tinwing
