#include "engine/backends/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "engine/backends/sqlite/data_dir_lock.h"
#include "engine/backends/sqlite/wal_check.h"
#include "platform/log.h"

namespace tinwing {

namespace {

namespace fs = std::filesystem;

// Stored in the `kind` column: which of the value columns holds the value.
enum Kind : int { kKindInt = 1, kKindFloat = 2, kKindText = 3 };

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "int_value INTEGER, real_value REAL, text_value TEXT)";

// The stored integer is first held inside the 32-bit range, so the sum cannot overflow in SQL.
constexpr const char* kAddSql =
    "INSERT INTO prefs (key, kind, int_value) VALUES (?1, 1, max(?3, min(?4, ?2))) "
    "ON CONFLICT(key) DO UPDATE SET kind = 1, real_value = NULL, text_value = NULL, "
    "int_value = max(?3, min(?4, ?2 + CASE WHEN prefs.kind = 1 THEN "
    "max(-2147483648, min(2147483647, coalesce(prefs.int_value, 0))) ELSE 0 END)) "
    "RETURNING int_value";

std::string Message(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db && text != sqlite3_errmsg(db)) text += std::string(": ") + sqlite3_errmsg(db);
  return text;
}

// A pointer SQLite binds as an empty text, never as NULL (an empty view may have no data).
const char* TextData(std::string_view s) { return s.data() ? s.data() : ""; }

void BindKey(sqlite3_stmt* s, std::string_view key) {
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Runs a pragma or statement that may return rows; `firstRow` receives the first column of the
// first row. Returns the SQLite result code (SQLITE_OK on success).
int Exec(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && firstRow) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *firstRow = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Steps a prepared write to its end (a RETURNING row, if any, goes to `returned`), then makes the
// statement reusable. Returns SQLITE_DONE on success.
int StepWrite(sqlite3_stmt* s, long long* returned = nullptr) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    if (returned) *returned = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc;
}

std::string Timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

// A name beside `path` that is not taken yet: path + suffix + timestamp (+ a counter).
std::string FreeName(const std::string& path, const std::string& suffix) {
  std::error_code ec;
  std::string target = path + suffix + Timestamp();
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = path + suffix + Timestamp() + "-" + std::to_string(n);
  return target;
}

// Moves the damaged database and its WAL aside so nothing is lost and a fresh file can be made.
// The shared-memory index is only a cache of the WAL and is removed.
bool MoveAside(const std::string& path, std::string& movedTo, std::string& error) {
  const std::string target = FreeName(path, ".corrupt-");
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    error = "cannot move the damaged preference store " + path + " aside: " + ec.message();
    return false;
  }
  if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", target + "-wal", ec);
  fs::remove(path + "-shm", ec);
  movedTo = target;
  return true;
}

// `path` as a URI filename: the characters a URI gives a meaning to are escaped.
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (const char ch : path) {
    if (ch == '%' || ch == '?' || ch == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(ch);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    } else {
      uri += ch;
    }
  }
  return uri + query;
}

bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Whether the file at `path` is a database that passes its full check (a backup before use).
bool IsSoundDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  std::string check;
  ok = ok && Exec(db, "PRAGMA integrity_check", &check) == SQLITE_OK && check == "ok";
  sqlite3_close_v2(db);
  return ok;
}

// Failures that say nothing about the file's contents: it must be kept as it is.
bool IsAccessProblem(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
      return true;
    default:
      return false;
  }
}

// The reason shown to the player, in a few words. A disk with no room left says so whatever
// SQLite made of it (opening a store on a full disk fails as an I/O error).
std::string PlayerReason(const std::string& why, const std::string& path) {
  struct statvfs disk {};
  const std::string dir = fs::path(path).parent_path().string();
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &disk) == 0 && disk.f_bavail == 0)
    return "the disk is full";
  if (why.find("database or disk is full") != std::string::npos) return "the disk is full";
  if (why.find("readonly database") != std::string::npos ||
      why.find("is read-only") != std::string::npos)
    return "the file is read-only";
  if (why.find("cannot be read") != std::string::npos)
    return "permission to read the file is denied";
  return "the disk refuses writes";
}

}  // namespace

struct SqlitePreferenceStore::Connection {
  sqlite3* db = nullptr;
  bool readOnly = false;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* add = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  ~Connection() {
    for (sqlite3_stmt* s : {select, upsert, add, remove, removeAll}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }

  // Opens, configures, verifies and prepares. On failure returns null; `damaged` tells a bad
  // file from a problem around it (permissions, full disk), which must not move data aside.
  static std::unique_ptr<Connection> Open(const std::string& path, bool& damaged, std::string& why);
  // A read-only view of the file alone, for when it cannot be opened for writing (a full disk
  // leaves no room for the journal's index): the values stay readable while changes are kept.
  static std::unique_ptr<Connection> OpenView(const std::string& path);
  // Writes `value` under `key`; returns SQLITE_DONE on success.
  int Upsert(std::string_view key, const StoredValue& value);
  // Writes every change of `changes` in one transaction: all of them reach the file, or none
  // (`reason` says why).
  bool Replay(const PendingWrites& changes, std::string& reason);
  int Checkpoint() {
    return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
};

std::unique_ptr<SqlitePreferenceStore::Connection> SqlitePreferenceStore::Connection::Open(
    const std::string& path, bool& damaged, std::string& why) {
  damaged = false;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      damaged = true;
      why = "it is not a regular file";
      return nullptr;
    }
    if (::access(path.c_str(), R_OK) != 0) {
      why = std::string("it cannot be read: ") + std::strerror(errno);
      return nullptr;
    }
    // SQLite would open it read-only and create its journal and index read-only too, which
    // would keep the store read-only after the file is made writable again: use a view.
    if (::access(path.c_str(), W_OK) != 0) {
      why = "it is read-only";
      return nullptr;
    }
  }
  auto c = std::make_unique<Connection>();
  int rc =
      sqlite3_open_v2(path.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code, const std::string& text) {
    damaged = damaged || !IsAccessProblem(code);
    why = text.empty() ? Message(c->db, code) : text;
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail(rc, "");
  sqlite3_extended_result_codes(c->db, 1);
  sqlite3_busy_timeout(c->db, 2000);
  c->readOnly = sqlite3_db_readonly(c->db, "main") == 1;
  if (!c->readOnly) {
    std::string mode;
    if ((rc = Exec(c->db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, "");
    if (mode != "wal")
      LogWarning("preference store " + path + ": journal mode is " + mode + ", not WAL");
  }
  // In WAL mode a commit under NORMAL is written to the journal without a sync: it survives the
  // process being killed at any moment (not a power loss); checkpoints at safe points sync it.
  if ((rc = Exec(c->db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "");
  std::string check;
  if ((rc = Exec(c->db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, "");
  if (check != "ok") {
    damaged = true;
    return fail(SQLITE_CORRUPT, "quick_check reports: " + check);
  }
  if (!c->readOnly && (rc = Exec(c->db, kCreateTable)) != SQLITE_OK) return fail(rc, "");
  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } wanted[] = {
      {&c->select, "SELECT kind, int_value, real_value, text_value FROM prefs WHERE key = ?1"},
      {&c->upsert,
       "INSERT INTO prefs (key, kind, int_value, real_value, text_value) "
       "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
       "int_value = excluded.int_value, real_value = excluded.real_value, "
       "text_value = excluded.text_value"},
      {&c->add, kAddSql},
      {&c->remove, "DELETE FROM prefs WHERE key = ?1"},
      {&c->removeAll, "DELETE FROM prefs"},
  };
  for (const auto& w : wanted) {
    rc = sqlite3_prepare_v3(c->db, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.stmt, nullptr);
    if (rc != SQLITE_OK) {
      // A table "prefs" of another shape (or none in a read-only file): not ours to use.
      damaged = !c->readOnly;
      return fail(SQLITE_CORRUPT, "unexpected table layout: " + Message(c->db, rc));
    }
  }
  return c;
}

std::unique_ptr<SqlitePreferenceStore::Connection> SqlitePreferenceStore::Connection::OpenView(
    const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || ::access(path.c_str(), R_OK) != 0) return nullptr;
  // Read-only through the journal first, which may hold the newest changes of a killed session.
  // Where the journal's index cannot be used (a full disk leaves no room for it), "immutable":
  // the file alone, no journal, no index, no locks (the one writer is this process). The file
  // holds everything up to its last checkpoint (the bank's last change, or the last safe point);
  // the journal is read as soon as the file can be opened again, under the changes kept meanwhile.
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    auto c = std::make_unique<Connection>();
    c->readOnly = true;
    const std::string uri = FileUri(path, mode);
    std::string probe;
    if (sqlite3_open_v2(uri.c_str(), &c->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK &&
        Exec(c->db, "SELECT count(*) FROM prefs", &probe) == SQLITE_OK &&
        sqlite3_prepare_v3(
            c->db, "SELECT kind, int_value, real_value, text_value FROM prefs WHERE key = ?1", -1,
            SQLITE_PREPARE_PERSISTENT, &c->select, nullptr) == SQLITE_OK)
      return c;
  }
  return nullptr;
}

int SqlitePreferenceStore::Connection::Upsert(std::string_view key, const StoredValue& value) {
  sqlite3_stmt* s = upsert;
  BindKey(s, key);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(s, 2, kKindInt);
    sqlite3_bind_int64(s, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(s, 2, kKindFloat);
    sqlite3_bind_double(s, 4, *f);
  } else {
    const std::string& t = std::get<std::string>(value);
    sqlite3_bind_int(s, 2, kKindText);
    sqlite3_bind_text(s, 5, TextData(t), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  // Autocommit: the step is one committed transaction, in the journal before it returns.
  return StepWrite(s);
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, std::unique_ptr<DataDirLock> lock,
                                             std::unique_ptr<Connection> connection,
                                             std::string problem)
    : path_(std::move(path)), lock_(std::move(lock)), connection_(std::move(connection)) {
  if (!problem.empty()) StartKeeping(problem);
  writer_ = std::thread([this] { WriterLoop(); });
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();  // after it has written what it can
  writerConnection_.reset();
  std::lock_guard lock(mutex_);
  if (pending_.empty()) return;
  ReopenIfNeeded();
  std::string reason = problem_;
  if (!FlushPending(reason))
    LogError("preference store " + path_ + ": the changes of this session to " +
             std::to_string(pending_.size()) + " keys could not be saved (" + reason + ")");
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::Open(const std::string& dataDir,
                                                             std::string& error, bool* inUse) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    error = "cannot create the data directory " + dataDir + ": " + ec.message();
    return nullptr;
  }
  return OpenFile((fs::path(dataDir) / "prefs.db").string(), error, inUse);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenFile(const std::string& path,
                                                                       std::string& error,
                                                                       bool* inUse) {
  bool busy = false;
  std::unique_ptr<DataDirLock> lock = DataDirLock::Take(path + ".lock", error, busy);
  if (inUse) *inUse = busy;
  if (!lock) return nullptr;

  // SQLite would drop everything after a damaged frame without a word: say so, keep a copy.
  const std::string wal = path + "-wal";
  if (const std::string damage = FindWalDamage(wal); !damage.empty()) {
    const std::string copy = FreeName(wal, ".damaged-");
    std::error_code ec;
    fs::copy_file(wal, copy, ec);
    LogError("preference store: the journal " + wal + " is damaged (" + damage + "); " +
             (ec ? "could not copy it aside (" + ec.message() + ")" : "kept a copy as " + copy) +
             "; " + path + " keeps every value checkpointed before the damage");
  }

  bool damaged = false;
  std::string why;
  std::unique_ptr<Connection> c = Connection::Open(path, damaged, why);
  if (!c && damaged) {
    std::string movedTo;
    if (!MoveAside(path, movedTo, error)) return nullptr;
    const std::string backup = path + ".bak";
    std::error_code ec;
    bool restored = false;
    if (fs::exists(backup, ec) && IsSoundDatabase(backup)) {
      fs::copy_file(backup, path, ec);
      restored = !ec && SyncFile(path);
    }
    LogError("preference store " + path + " is damaged (" + why + "); moved it to " + movedTo +
             (restored ? " and restored the backup " + backup
                       : " and started with empty preferences (no usable backup " + backup + ")"));
    c = Connection::Open(path, damaged, why);
  }
  std::string problem;
  if (!c) {
    problem = "cannot open " + path + ": " + why;
    c = Connection::OpenView(path);
  } else if (c->readOnly)
    problem = path + " is read-only";
  return std::unique_ptr<SqlitePreferenceStore>(
      new SqlitePreferenceStore(path, std::move(lock), std::move(c), problem));
}

void SqlitePreferenceStore::StartKeeping(const std::string& reason) {
  if (keeping()) return;
  problem_ = PlayerReason(reason, path_);
  LogError("preference store: cannot write " + path_ + " (" + reason +
           "); keeping this session's values in memory and retrying at safe points");
}

std::optional<StoredValue> SqlitePreferenceStore::ReadRow(std::string_view key) {
  if (!connection_) return std::nullopt;
  sqlite3_stmt* s = connection_->select;
  BindKey(s, key);
  std::optional<StoredValue> value;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_int(s, 0)) {
      case kKindInt:
        value = static_cast<int>(
            std::clamp<sqlite3_int64>(sqlite3_column_int64(s, 1), INT_MIN, INT_MAX));
        break;
      case kKindFloat:
        value = static_cast<float>(sqlite3_column_double(s, 2));
        break;
      default: {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 3));
        const int bytes = sqlite3_column_bytes(s, 3);
        value = text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
        break;
      }
    }
  } else if (rc != SQLITE_DONE) {
    LogError("preference store: cannot read \"" + std::string(key) +
             "\": " + Message(connection_->db, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return value;
}

// Newest first: the changes waiting, the batch being written, what this session wrote, the file.
std::optional<StoredValue> SqlitePreferenceStore::Read(std::string_view key) {
  const PendingWrites* layers[] = {&pending_, &inFlight_, &written_};
  constexpr std::size_t kLayers = std::size(layers);
  std::size_t top = 0;  // the newest layer that knows the value without those below
  while (top < kLayers && layers[top]->NeedsStored(key)) ++top;
  std::optional<StoredValue> value =
      top == kLayers ? ReadRow(key) : layers[top]->Read(key, std::nullopt);
  for (std::size_t i = top; i-- > 0;) value = layers[i]->Read(key, value);
  return value;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int fallback) {
  std::lock_guard lock(mutex_);
  const auto v = Read(key);
  return v ? StoredAsInt(*v) : fallback;
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float fallback) {
  std::lock_guard lock(mutex_);
  const auto v = Read(key);
  return v ? StoredAsFloat(*v) : fallback;
}

// A number read as text is "" (the key exists, so the fallback does not apply).
std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(mutex_);
  const auto v = Read(key);
  return v ? StoredAsText(*v) : std::string(fallback);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  return Read(key).has_value();
}

bool SqlitePreferenceStore::Handed(bool addition) {
  if (keeping()) return false;
  pendingAddition_ = pendingAddition_ || addition;
  return writerAsleep_;  // else it looks for changes often enough: no wake-up to pay for
}

// Woken once the lock is let go, so that the writer does not wake only to wait for it.
void SqlitePreferenceStore::WakeWriter(bool wake) {
  if (wake) wake_.notify_one();
}

void SqlitePreferenceStore::Write(std::string_view key, const StoredValue& value) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    pending_.Set(key, value);
    wake = Handed(false);
  }
  WakeWriter(wake);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) { Write(key, value); }

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    LogWarning("preference store: refused to store NaN under \"" + std::string(key) + "\"");
    return;
  }
  Write(key, value);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  Write(key, std::string(value));
}

int SqlitePreferenceStore::AddInt(std::string_view key, int delta, int min, int max) {
  bool wake = false;
  int result;
  {
    std::lock_guard lock(mutex_);
    if (keeping()) {
      // The file's value may not be known yet: kept as an addition, to land on it later.
      pending_.Add(key, {delta, min, max});
      result = StoredAsInt(*Read(key));
    } else {
      // This process is the file's one writer, and the lock keeps the read and the write together.
      const std::optional<StoredValue> now = Read(key);
      const int* i = now ? std::get_if<int>(&*now) : nullptr;
      result = ClampedAdd(i ? *i : 0, delta, min, max);
      pending_.Set(key, result);
      wake = Handed(true);
    }
  }
  WakeWriter(wake);
  return result;
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    pending_.Remove(key);
    wake = Handed(false);
  }
  WakeWriter(wake);
}

void SqlitePreferenceStore::DeleteAll() {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    pending_.RemoveAll();
    wake = Handed(false);
  }
  WakeWriter(wake);
}

std::vector<StoredEntry> SqlitePreferenceStore::Entries() {
  std::lock_guard lock(mutex_);
  std::set<std::string, std::less<>> keys;
  if (connection_) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(connection_->db, "SELECT key FROM prefs", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 0));
        keys.emplace(text ? text : "",
                     text ? static_cast<std::size_t>(sqlite3_column_bytes(s, 0)) : 0);
      }
    }
    if (rc != SQLITE_DONE)
      LogError("preference store: cannot list the keys: " + Message(connection_->db, rc));
    sqlite3_finalize(s);
  }
  for (const PendingWrites* layer : {&pending_, &inFlight_, &written_})
    for (const auto& [key, change] : layer->changes()) keys.insert(key);
  std::vector<StoredEntry> entries;
  for (const std::string& key : keys)
    if (std::optional<StoredValue> value = Read(key)) entries.push_back({key, std::move(*value)});
  return entries;
}

void SqlitePreferenceStore::WaitForWriter(std::unique_lock<std::mutex>& lock) {
  wake_.notify_one();
  batchDone_.wait(lock, [&] { return keeping() || (pending_.empty() && !writing_); });
}

void SqlitePreferenceStore::WaitForWrites() {
  std::unique_lock lock(mutex_);
  WaitForWriter(lock);
}

// Takes every change waiting as one batch and commits it; a batch that fails goes back in front
// of the changes made since, and the store keeps them all until a safe point can write them.
//
// Waking a sleeping thread costs the caller a system call (microseconds, a good share of a
// frame), so while changes keep coming the writer looks for them every few milliseconds
// instead, and sleeps until woken only after a while without any.
void SqlitePreferenceStore::WriterLoop() {
  constexpr auto kLookEvery = std::chrono::milliseconds(2);
  constexpr int kLooksBeforeSleeping = 2500;  // 5 s without changes
  const auto work = [&] { return stopping_ || (!keeping() && !pending_.empty()); };
  std::unique_lock lock(mutex_);
  int idleLooks = 0;
  for (;;) {
    if (!work()) {
      if (idleLooks < kLooksBeforeSleeping) {
        ++idleLooks;
        wake_.wait_for(lock, kLookEvery);
        continue;
      }
      writerAsleep_ = true;
      wake_.wait(lock, work);
      writerAsleep_ = false;
    }
    idleLooks = 0;
    if (keeping() || pending_.empty()) return;  // stopping, with nothing this thread can write
    std::swap(inFlight_, pending_);
    const bool checkpoint = std::exchange(pendingAddition_, false);
    writing_ = true;
    lock.unlock();
    std::string reason;
    const bool written = WriteBatch(inFlight_, checkpoint, reason);
    lock.lock();
    writing_ = false;
    if (written) {
      written_.Append(inFlight_);
    } else {
      inFlight_.Append(pending_);
      std::swap(pending_, inFlight_);
      StartKeeping(reason);
    }
    inFlight_.Clear();
    batchDone_.notify_all();
  }
}

bool SqlitePreferenceStore::WriteBatch(const PendingWrites& batch, bool checkpoint,
                                       std::string& reason) {
  if (!writerConnection_) {
    bool damaged = false;
    std::string why;
    writerConnection_ = Connection::Open(path_, damaged, why);
    if (!writerConnection_) {
      reason = "cannot open " + path_ + ": " + why;
      return false;
    }
  }
  if (!writerConnection_->Replay(batch, reason)) return false;
  // The journal is folded into the file at once: a damaged journal cannot take the bank.
  if (checkpoint) writerConnection_->Checkpoint();
  return true;
}

bool SqlitePreferenceStore::Connection::Replay(const PendingWrites& changes, std::string& reason) {
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && changes.cleared()) {
    rc = StepWrite(removeAll);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  for (const auto& [key, change] : changes.changes()) {
    if (rc != SQLITE_OK) break;
    switch (change.kind) {
      case PendingWrites::Change::Kind::Set:
        rc = Upsert(key, change.value);
        break;
      case PendingWrites::Change::Kind::Remove:
        BindKey(remove, key);
        rc = StepWrite(remove);
        break;
      case PendingWrites::Change::Kind::Add:
        rc = SQLITE_DONE;
        for (const PendingWrites::Addition& a : change.additions) {
          if (rc != SQLITE_DONE) break;
          BindKey(add, key);
          sqlite3_bind_int(add, 2, a.delta);
          sqlite3_bind_int(add, 3, a.min);
          sqlite3_bind_int(add, 4, a.max);
          rc = StepWrite(add);
        }
        break;
    }
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
  if (rc != SQLITE_OK) {
    reason = Message(db, rc);
    Exec(db, "ROLLBACK");
    return false;
  }
  return true;
}

// Replays every kept change on the reading connection (the writer rests meanwhile).
bool SqlitePreferenceStore::FlushPending(std::string& reason) {
  if (!connection_ || connection_->readOnly) return false;
  return connection_->Replay(pending_, reason);
}

// A file that could not be opened, or only read, may have been fixed since: try again.
void SqlitePreferenceStore::ReopenIfNeeded() {
  if (connection_ && !connection_->readOnly) return;
  bool damaged = false;
  std::string why;
  std::unique_ptr<Connection> c = Connection::Open(path_, damaged, why);
  if (c)
    connection_ = std::move(c);
  else if (!connection_)
    connection_ = Connection::OpenView(path_);
}

void SqlitePreferenceStore::AtSafePoint(SafePoint point) {
  std::unique_lock lock(mutex_);
  WaitForWriter(lock);
  if (keeping()) {
    ReopenIfNeeded();
    std::string reason;
    if (!FlushPending(reason)) return;  // still failing: already told, keep retrying
    LogInfo("preference store: " + path_ + " can be written again; saved " +
            std::to_string(pending_.size()) + " changes kept in memory");
    pending_.Clear();
    pendingAddition_ = false;
    // The kept additions are in the file now: what is known of it is read from it again.
    written_.Clear();
    problem_.clear();
  }
  if (const int rc = connection_->Checkpoint(); rc != SQLITE_OK)
    LogWarningOnce("store.checkpoint",
                   "preference store: checkpoint failed: " + Message(connection_->db, rc));
  if (point == SafePoint::SceneStart) TakeBackup();
}

// The backup is written beside the file under a temporary name and renamed over the old one
// only once complete and synced, and only from a file that passes its check.
void SqlitePreferenceStore::TakeBackup() {
  std::string check;
  if (Exec(connection_->db, "PRAGMA quick_check", &check) != SQLITE_OK || check != "ok") return;
  const std::string target = backupPath();
  const std::string temporary = target + ".tmp";
  std::error_code ec;
  fs::remove(temporary, ec);
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", connection_->db, "main");
    if (backup) {
      rc = sqlite3_backup_step(backup, -1);
      rc = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : rc;
    } else {
      rc = sqlite3_errcode(copy);
    }
  }
  const std::string why = Message(copy, rc);
  sqlite3_close_v2(copy);
  if (rc == SQLITE_OK && SyncFile(temporary)) fs::rename(temporary, target, ec);
  if (rc != SQLITE_OK || ec) {
    fs::remove(temporary, ec);
    LogWarningOnce("store.backup",
                   "preference store: cannot write the backup " + target + " (" + why + ")");
  }
}

std::string SqlitePreferenceStore::saveProblem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

std::size_t SqlitePreferenceStore::pendingCount() const {
  std::lock_guard lock(mutex_);
  if (!keeping()) return 0;  // on their way to the disk, not refused
  return pending_.size() + (pending_.cleared() ? 1 : 0);
}

bool SqlitePreferenceStore::CheckIntegrity() {
  std::lock_guard lock(mutex_);
  std::string result;
  return connection_ && Exec(connection_->db, "PRAGMA integrity_check", &result) == SQLITE_OK &&
         result == "ok";
}

}  // namespace tinwing
