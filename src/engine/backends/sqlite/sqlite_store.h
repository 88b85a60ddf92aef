// The preference store on SQLite: one file "prefs.db" in the data directory.
//
// Writes do not wait for the disk: a change is kept in memory, where every read sees it at once,
// and a writer thread commits the changes waiting, in order, as one transaction (WAL journal,
// synchronous NORMAL). A change is acknowledged once that commit is done (WaitForWrites waits for
// it): from then on it survives the process being killed. That is a moment after the call (the
// writer looks for changes every 2 ms while they keep coming, and a commit that touches the bank
// ends with a checkpoint, a sync of a few milliseconds), never a frame's wait. A kill before it
// loses only that change: each commit holds whole changes, so the bank never goes down on disk.
// Every safe point waits for the writer, then checkpoints and syncs the file, so everything is on
// disk at a safe point even across a power loss. Keys and values reach SQL only as bound
// parameters. Conversions between kinds follow platform/store.h.
//
// Faults around the file:
// - One process at a time: a lock beside the file ("prefs.db.lock") refuses a second one.
// - The writer checkpoints the journal into the file after every commit that changes an integer
//   by AddInt (the bank), and so does every safe point, so the journal never holds more than the
//   changes since then. A damaged journal is reported, and a copy of it kept, before SQLite reads
//   what it can of it.
// - A backup ("prefs.db.bak", SQLite's backup API) is taken at every scene start from a file
//   that passes its check. A damaged file (not a database, or its check fails) is moved aside and
//   the backup restored, or a fresh store started when there is none.
// - A file that cannot be read or written (permissions, read-only, full disk) is never moved:
//   the store keeps the session's changes in memory (saveProblem says why, logged once), retries
//   at safe points and writes them all when it can again. While it does, the writer rests.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/backends/sqlite/pending_writes.h"
#include "platform/store.h"

namespace tinwing {

class DataDirLock;

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  // Opens (creating if needed) dataDir/prefs.db; creates dataDir if missing. Returns null with
  // `error` set when the directory cannot be made or another process holds the store (`inUse`,
  // when given, tells the latter). Every other fault still gives a store (see above).
  static std::unique_ptr<PreferenceStore> Open(const std::string& dataDir, std::string& error,
                                               bool* inUse = nullptr);
  // Same with the database file named directly (tests, tools).
  static std::unique_ptr<SqlitePreferenceStore> OpenFile(const std::string& path,
                                                         std::string& error, bool* inUse = nullptr);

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
  // One upsert with the clamped sum computed in SQL.
  int AddInt(std::string_view key, int delta, int min = INT_MIN, int max = INT_MAX) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // The file's keys seen through the changes not written yet, as every read sees them.
  std::vector<StoredEntry> Entries() override;
  void AtSafePoint(SafePoint point) override;
  std::string saveProblem() const override;

  // Returns once every change made before the call is committed (acknowledged), or kept in
  // memory because the disk refuses it (saveProblem).
  void WaitForWrites();
  // Runs PRAGMA integrity_check; true when it reports "ok" (tests, diagnostics).
  bool CheckIntegrity();
  // Changes kept in memory because they could not be written yet.
  std::size_t pendingCount() const;
  // The database file this store writes, and its backup.
  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }

 private:
  struct Connection;
  SqlitePreferenceStore(std::string path, std::unique_ptr<DataDirLock> lock,
                        std::unique_ptr<Connection> connection, std::string problem);

  std::optional<StoredValue> Read(std::string_view key);
  std::optional<StoredValue> ReadRow(std::string_view key);
  bool keeping() const { return !problem_.empty(); }
  void StartKeeping(const std::string& reason);
  void Write(std::string_view key, const StoredValue& value);
  // After a change to pending_: whether to wake the writer (not while the disk refuses writes).
  bool Handed(bool addition);
  void WakeWriter(bool wake);
  void WaitForWriter(std::unique_lock<std::mutex>& lock);
  void WriterLoop();
  bool WriteBatch(const PendingWrites& batch, bool checkpoint, std::string& reason);
  bool FlushPending(std::string& reason);
  void ReopenIfNeeded();
  void TakeBackup();

  std::string path_;
  std::unique_ptr<DataDirLock> lock_;
  // Reads, and the retries while writes are refused; null while the file cannot be opened.
  std::unique_ptr<Connection> connection_;
  // The writer thread's own, opened on its first batch.
  std::unique_ptr<Connection> writerConnection_;
  // Changes not handed to the writer yet: values, removals, a delete-all (and, while keeping,
  // additions too, which land on whatever the file holds when it can be read again).
  PendingWrites pending_;
  bool pendingAddition_ = false;  // pending_ holds an AddInt: checkpoint after committing it
  PendingWrites inFlight_;        // the batch the writer is committing; read by both threads
  bool writing_ = false;          // inFlight_ is being committed
  // What this session's batches wrote, so that reads of those keys need not ask the file.
  PendingWrites written_;
  bool stopping_ = false;
  bool writerAsleep_ = false;  // the writer waits to be woken (after a while without changes)
  std::string problem_;  // why writes are being kept in memory; empty while they reach the disk
  mutable std::mutex mutex_;           // all of the above but writerConnection_, the writer's alone
  std::condition_variable wake_;       // for the writer: changes are waiting, or it should stop
  std::condition_variable batchDone_;  // for waiters: a batch is done
  std::thread writer_;
};

}  // namespace tinwing
