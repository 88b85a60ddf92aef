// The two kinds of the game's data files (platform/data_files.h): files in the data directory,
// replaced whole by a writer thread, and files kept in memory for a run that must leave the
// player's data alone.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/data_files.h"

namespace tinwing {

// Whether `name` is a plain file name: letters, digits, '.', '_' and '-', not starting with '.',
// 1 to 64 characters.
bool IsPlainDataFileName(std::string_view name);

// Files in a directory. Replace hands the bytes to a writer thread that writes `name`.tmp,
// flushes and syncs it, renames it over `name` and syncs the directory, so a crash or a full disk
// at any moment leaves the old file or the new one, never a part. Writes run in the order asked;
// the destructor finishes them.
class DiskDataFiles final : public DataFiles {
 public:
  explicit DiskDataFiles(std::string directory);
  ~DiskDataFiles() override;
  DiskDataFiles(const DiskDataFiles&) = delete;
  DiskDataFiles& operator=(const DiskDataFiles&) = delete;

  DataFileRead Read(std::string_view name, std::size_t maxBytes, std::string& bytes,
                    std::string& error) override;
  bool Replace(std::string_view name, std::string bytes) override;
  bool Remove(std::string_view name) override;
  void WaitForWrites() override;
  bool persistent() const override { return true; }

 private:
  struct Job {
    std::string name;
    std::string bytes;
    bool remove = false;
  };
  bool Queue(Job job);
  void WriterLoop();
  // Writes one file as described above; false with `error` set, the old file kept.
  bool WriteWhole(const std::string& name, const std::string& bytes, std::string& error);

  std::string directory_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;  // started on the first Replace
};

// Files in memory, for this process only.
class MemoryDataFiles final : public DataFiles {
 public:
  DataFileRead Read(std::string_view name, std::size_t maxBytes, std::string& bytes,
                    std::string& error) override;
  bool Replace(std::string_view name, std::string bytes) override;
  bool Remove(std::string_view name) override;
  void WaitForWrites() override {}
  bool persistent() const override { return false; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace tinwing
