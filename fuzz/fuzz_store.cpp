// The preference store's file: the input is the bytes of prefs.db, as a crash, a full disk or a
// stray write may leave it. Opening must either use it, move it aside and start afresh, or fail
// with a message; every key the file holds is then read with each kind, written and read back.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sqlite/sqlite_store.h"
#include "fuzz_engine.h"
#include "platform/log.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "store: %s\n", what.c_str());
  std::abort();
}

// The keys the file holds, read with a connection of our own (the store has no listing). A file
// the store accepted is one SQLite can read, but its rows may still hold any type in any column.
std::vector<std::string> KeysIn(const std::string& path) {
  std::vector<std::string> keys;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key FROM prefs LIMIT 64", -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 0));
        keys.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  tinwing::SetLogLevel(
      static_cast<tinwing::LogLevel>(static_cast<int>(tinwing::LogLevel::Error) + 1));
  tinwing::fuzz::ScratchDir dir;
  const std::string path = (fs::path(dir.path()) / "prefs.db").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fault("cannot write " + path);
  }
  std::string error;
  std::unique_ptr<tinwing::SqlitePreferenceStore> store =
      tinwing::SqlitePreferenceStore::OpenFile(path, error);
  if (!store) {
    if (error.empty()) Fault("opening failed with no message");
    tinwing::fuzz::ReportRefusal(error);
    return 0;
  }
  std::vector<std::string> keys = KeysIn(path);
  keys.push_back("fuzz.absent");
  for (const std::string& key : keys) {
    const bool has = store->HasKey(key);
    store->GetInt(key, 7);
    const float f = store->GetFloat(key, 0.5f);
    store->GetString(key, "fallback");
    // A present key never reads as NaN: the store refuses to write one and SQLite keeps none.
    if (has && std::isnan(f)) Fault("key \"" + key + "\" reads as NaN");
    if (!has && (store->GetInt(key, 7) != 7 || store->GetString(key, "x") != "x"))
      Fault("absent key \"" + key + "\" does not read as the fallback");
  }
  // Writing into a file that opened must work and read back, unless SQLite found damage the
  // quick check let through (logged, the store keeps going).
  store->SetInt("fuzz.written", 42);
  store->SetFloat("fuzz.float", 2.5f);
  store->SetString("fuzz.text", "value");
  if (store->CheckIntegrity()) {
    if (store->GetInt("fuzz.written") != 42 || store->GetFloat("fuzz.float") != 2.5f ||
        store->GetString("fuzz.text") != "value")
      Fault("a value written into an intact file did not read back");
  }
  return 0;
}
