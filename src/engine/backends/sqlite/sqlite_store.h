// The preference store on SQLite: one file "prefs.db" in the data directory.
// Every write is its own committed transaction (WAL journal, synchronous FULL), so a value is on
// disk when the call returns and survives the process being killed. Keys and values reach SQL
// only as bound parameters. Conversions between kinds follow platform/store.h; a float read as
// an integer truncates toward zero (clamped to the 32-bit range, NaN reads 0).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tinwing {

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  // Opens (creating if needed) dataDir/prefs.db; creates dataDir if missing. A corrupt or
  // unreadable file is moved aside to prefs.db.corrupt-<timestamp> (logged) and a fresh store
  // is created. Returns null with `error` set when no store can be opened at all (for example
  // an unwritable directory); the caller may then fall back to a MemoryPreferenceStore.
  static std::unique_ptr<PreferenceStore> Open(const std::string& dataDir, std::string& error);
  // Same with the database file named directly (tests, tools).
  static std::unique_ptr<SqlitePreferenceStore> OpenFile(const std::string& path,
                                                         std::string& error);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  int GetInt(std::string_view key, int fallback = 0) override;
  float GetFloat(std::string_view key, float fallback = 0) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) override;
  void SetInt(std::string_view key, int value) override;
  // NaN is refused (logged) and the stored value kept: SQLite would store it as NULL.
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  // Runs PRAGMA integrity_check; true when it reports "ok" (tests, diagnostics).
  bool CheckIntegrity();
  // The database file this store writes.
  const std::string& path() const { return path_; }

 private:
  struct Statements;
  SqlitePreferenceStore(std::string path, sqlite3* db, std::unique_ptr<Statements> statements);
  void Write(std::string_view key, int kind, long long intValue, double realValue,
             std::string_view textValue);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> statements_;
  std::mutex mutex_;  // one connection and its cached statements: one caller at a time
};

}  // namespace tinwing
