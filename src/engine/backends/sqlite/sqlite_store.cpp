#include "engine/backends/sqlite/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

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

std::string Message(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db && text != sqlite3_errmsg(db)) text += std::string(": ") + sqlite3_errmsg(db);
  return text;
}

// A pointer SQLite binds as an empty text, never as NULL (an empty view may have no data).
const char* TextData(std::string_view s) { return s.data() ? s.data() : ""; }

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

std::string Timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

// Moves the damaged database and its WAL aside so nothing is lost and a fresh file can be made.
// The shared-memory index is only a cache of the WAL and is removed.
bool MoveAside(const std::string& path, std::string& movedTo, std::string& error) {
  std::string target = path + ".corrupt-" + Timestamp();
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
    target = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
  }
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

}  // namespace

struct SqlitePreferenceStore::Statements {
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  sqlite3_stmt* has = nullptr;
  ~Statements() {
    for (sqlite3_stmt* s : {select, upsert, remove, removeAll, has}) sqlite3_finalize(s);
  }
};

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, sqlite3* db,
                                             std::unique_ptr<Statements> statements)
    : path_(std::move(path)), db_(db), statements_(std::move(statements)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  statements_.reset();
  sqlite3_close_v2(db_);
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::Open(const std::string& dataDir,
                                                             std::string& error) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    error = "cannot create the data directory " + dataDir + ": " + ec.message();
    return nullptr;
  }
  return OpenFile((fs::path(dataDir) / "prefs.db").string(), error);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenFile(const std::string& path,
                                                                       std::string& error) {
  // One attempt: open, configure, verify and prepare. `damaged` tells a bad file from a
  // problem around it (busy, read-only directory, full disk), which must not move data aside.
  auto attempt = [&path](bool& damaged,
                         std::string& why) -> std::unique_ptr<SqlitePreferenceStore> {
    damaged = false;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (fs::exists(status)) {
      if (!fs::is_regular_file(status)) {
        damaged = true;
        why = "it is not a regular file";
        return nullptr;
      }
      if (::access(path.c_str(), R_OK | W_OK) != 0) {
        damaged = true;
        why = "it cannot be read and written";
        return nullptr;
      }
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, const std::string& text) {
      const int primary = code & 0xff;
      damaged = damaged || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
      why = text.empty() ? Message(db, code) : text;
      sqlite3_close_v2(db);
      return nullptr;
    };
    if (rc != SQLITE_OK) return fail(rc, "");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    std::string mode;
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, "");
    if (mode != "wal")
      LogWarning("preference store " + path + ": journal mode is " + mode + ", not WAL");
    if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "");
    std::string check;
    if ((rc = Exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, "");
    if (check != "ok") {
      damaged = true;
      return fail(SQLITE_CORRUPT, "quick_check reports: " + check);
    }
    if ((rc = Exec(db, kCreateTable)) != SQLITE_OK) return fail(rc, "");
    auto statements = std::make_unique<Statements>();
    const struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } wanted[] = {
        {&statements->select,
         "SELECT kind, int_value, real_value, text_value FROM prefs WHERE key = ?1"},
        {&statements->upsert,
         "INSERT INTO prefs (key, kind, int_value, real_value, text_value) "
         "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
         "int_value = excluded.int_value, real_value = excluded.real_value, "
         "text_value = excluded.text_value"},
        {&statements->remove, "DELETE FROM prefs WHERE key = ?1"},
        {&statements->removeAll, "DELETE FROM prefs"},
        {&statements->has, "SELECT 1 FROM prefs WHERE key = ?1"},
    };
    for (const auto& w : wanted) {
      rc = sqlite3_prepare_v3(db, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.stmt, nullptr);
      if (rc != SQLITE_OK) {
        // A table "prefs" of another shape: not ours to use, keep it aside.
        damaged = true;
        std::string text = "unexpected table layout: " + Message(db, rc);
        statements.reset();
        return fail(rc, text);
      }
    }
    return std::unique_ptr<SqlitePreferenceStore>(
        new SqlitePreferenceStore(path, db, std::move(statements)));
  };

  bool damaged = false;
  std::string why;
  if (auto store = attempt(damaged, why)) return store;
  if (!damaged) {
    error = "cannot open the preference store " + path + ": " + why;
    return nullptr;
  }
  std::string movedTo;
  if (!MoveAside(path, movedTo, error)) return nullptr;
  LogError("preference store " + path + " is damaged (" + why + "); moved it to " + movedTo +
           " and started with empty preferences");
  if (auto store = attempt(damaged, why)) return store;
  error = "cannot create a fresh preference store " + path + ": " + why;
  return nullptr;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int fallback) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = statements_->select;
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int result = fallback;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_int(s, 0)) {
      case kKindInt: {
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        result = static_cast<int>(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
        break;
      }
      case kKindFloat: {
        // Truncation toward zero, kept inside the int range (a cast outside it is undefined).
        const double d = sqlite3_column_double(s, 2);
        if (std::isnan(d))
          result = 0;
        else if (d <= static_cast<double>(INT_MIN))
          result = INT_MIN;
        else if (d >= static_cast<double>(INT_MAX))
          result = INT_MAX;
        else
          result = static_cast<int>(std::trunc(d));
        break;
      }
      default:
        result = 0;
        break;  // text read as a number
    }
  } else if (rc != SQLITE_DONE) {
    LogError("preference store: cannot read \"" + std::string(key) + "\": " + Message(db_, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return result;
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float fallback) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = statements_->select;
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  float result = fallback;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_int(s, 0)) {
      case kKindInt:
        result = static_cast<float>(sqlite3_column_int64(s, 1));
        break;
      case kKindFloat:
        result = static_cast<float>(sqlite3_column_double(s, 2));
        break;
      default:
        result = 0.0f;
        break;
    }
  } else if (rc != SQLITE_DONE) {
    LogError("preference store: cannot read \"" + std::string(key) + "\": " + Message(db_, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return result;
}

// A number read as text is "" (the key exists, so the fallback does not apply).
std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = statements_->select;
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::string result(fallback);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    result.clear();
    if (sqlite3_column_int(s, 0) == kKindText) {
      const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 3));
      const int bytes = sqlite3_column_bytes(s, 3);
      if (text) result.assign(text, static_cast<std::size_t>(bytes));
    }
  } else if (rc != SQLITE_DONE) {
    LogError("preference store: cannot read \"" + std::string(key) + "\": " + Message(db_, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return result;
}

void SqlitePreferenceStore::Write(std::string_view key, int kind, long long intValue,
                                  double realValue, std::string_view textValue) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = statements_->upsert;
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, kind);
  if (kind == kKindInt) sqlite3_bind_int64(s, 3, intValue);
  if (kind == kKindFloat) sqlite3_bind_double(s, 4, realValue);
  if (kind == kKindText) {
    sqlite3_bind_text(s, 5, TextData(textValue), static_cast<int>(textValue.size()),
                      SQLITE_TRANSIENT);
  }
  // Autocommit: the step is one committed transaction, synced before it returns.
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) {
    LogError("preference store: cannot write \"" + std::string(key) + "\": " + Message(db_, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  Write(key, kKindInt, value, 0, {});
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    LogWarning("preference store: refused to store NaN under \"" + std::string(key) + "\"");
    return;
  }
  Write(key, kKindFloat, 0, value, {});
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  Write(key, kKindText, 0, 0, value);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = statements_->has;
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    LogError("preference store: cannot read \"" + std::string(key) + "\": " + Message(db_, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_ROW;
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = statements_->remove;
  sqlite3_bind_text(s, 1, TextData(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) {
    LogError("preference store: cannot delete \"" + std::string(key) + "\": " + Message(db_, rc));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

void SqlitePreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  const int rc = sqlite3_step(statements_->removeAll);
  if (rc != SQLITE_DONE) LogError("preference store: cannot delete all keys: " + Message(db_, rc));
  sqlite3_reset(statements_->removeAll);
}

bool SqlitePreferenceStore::CheckIntegrity() {
  std::lock_guard lock(mutex_);
  std::string result;
  return Exec(db_, "PRAGMA integrity_check", &result) == SQLITE_OK && result == "ok";
}

}  // namespace tinwing
