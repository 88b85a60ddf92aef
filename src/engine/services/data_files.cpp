/*
 * Stores named data files behind one interface, either in a directory on disk or in a map in
 * memory. Both check the name first and refuse anything but a plain file name. On disk, Replace
 * and Remove only queue a job; a single writer thread carries the jobs out in order, and Read
 * waits until that queue is drained. The mutex guards the queue and the two flags, and is released
 * during disk work. The in-memory store applies changes at once and has no thread.
 */
#include "engine/services/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace tinwing {

namespace fs = std::filesystem;

namespace {

// Limits both the names accepted and how much of a rejected name is echoed in a message.
constexpr std::size_t kMaxNameLength = 64;

std::string BadNameMessage(std::string_view name) {
  // The name is echoed cut short and with anything unprintable replaced.
  std::string shown;
  for (char c : name.substr(0, kMaxNameLength)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
  return "\"" + shown + "\" is not a plain file name of the data directory";
}

// Reads errno at the moment of the call, so it has to run before anything else that may change
// errno.
std::string ErrnoText() { return std::strerror(errno); }

// Writes all of `bytes` to `fd`, resuming after interruptions and short writes.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero return counts as failure, since retrying it could loop forever.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// With no slash allowed and no leading dot, a name joined to the directory always denotes a direct
// child of it: "save-1.dat" passes, while "../x", ".." and ".hidden" fail.
bool IsPlainDataFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// --- On disk ---

DiskDataFiles::DiskDataFiles(std::string directory) : directory_(std::move(directory)) {}

// The flag is set under the lock so the writer can't miss it between testing its condition and
// going to sleep. The join waits while the remaining jobs are written, so accepted changes are
// still attempted at shutdown.
DiskDataFiles::~DiskDataFiles() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

// Missing is a normal outcome and leaves `error` untouched; Failed sets it. May block while queued
// jobs finish.
DataFileRead DiskDataFiles::Read(std::string_view name, std::size_t maxBytes, std::string& bytes,
                                 std::string& error) {
  bytes.clear();
  if (!IsPlainDataFileName(name)) {
    error = BadNameMessage(name);
    return DataFileRead::Failed;
  }
  // A read sees a replacement asked for earlier complete.
  WaitForWrites();
  const std::string path = (fs::path(directory_) / std::string(name)).string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return DataFileRead::Missing;
    error = "cannot open " + path + ": " + ErrnoText();
    return DataFileRead::Failed;
  }
  struct stat info {};
  DataFileRead result = DataFileRead::Read;
  // Checking the open descriptor instead of the path ties the type and size to the very file being
  // read. Opening a directory read-only can succeed, hence the regular-file test.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + " is not a readable file";
    result = DataFileRead::Failed;
  } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    error = path + " holds " + std::to_string(info.st_size) + " bytes, more than the " +
            std::to_string(maxBytes) + " it may have";
    result = DataFileRead::Failed;
  } else {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "cannot read " + path + ": " + ErrnoText();
        result = DataFileRead::Failed;
        break;
      }
      if (n == 0) break;  // shrank while read: what is there is what the checks will see
      done += static_cast<std::size_t>(n);
    }
    // Trims the buffer to what arrived: if 100 bytes were expected and the file ended after 60,
    // the caller gets 60 and the result is still Read.
    bytes.resize(done);
  }
  ::close(fd);
  // Keeps a partly read file from reaching the caller after an error.
  if (result != DataFileRead::Read) bytes.clear();
  return result;
}

// True means the job was accepted, not that it reached the disk; a later write failure is only
// logged.
bool DiskDataFiles::Replace(std::string_view name, std::string bytes) {
  return Queue({std::string(name), std::move(bytes), false});
}

bool DiskDataFiles::Remove(std::string_view name) { return Queue({std::string(name), {}, true}); }

bool DiskDataFiles::Queue(Job job) {
  if (!IsPlainDataFileName(job.name)) {
    LogError(std::string(job.remove ? "data file not removed: " : "data file not written: ") +
             BadNameMessage(job.name));
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    // The thread starts with the first accepted job. Doing this under the lock stops two callers
    // from both starting one.
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  }
  wake_.notify_one();
  return true;
}

// An empty queue isn't enough, because the writer takes a job off before carrying it out; writing_
// covers that gap.
void DiskDataFiles::WaitForWrites() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void DiskDataFiles::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left to write
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Set before the lock is released, so no waiter can see an empty queue while this job is
    // unfinished.
    writing_ = true;
    lock.unlock();
    std::string error;
    if (job.remove) {
      const std::string path = (fs::path(directory_) / job.name).string();
      // A file that is already gone counts as removed.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        LogWarning("cannot remove " + path + ": " + ErrnoText());
    } else if (!WriteWhole(job.name, job.bytes, error)) {
      LogWarning(error);
    }
    lock.lock();
    writing_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

// Writes a temporary file beside the target and renames it over the old one. Both are in the same
// directory, so the rename replaces the file in one step, and a failure before it leaves the old
// content in place.
bool DiskDataFiles::WriteWhole(const std::string& name, const std::string& bytes,
                               std::string& error) {
  const std::string path = (fs::path(directory_) / name).string();
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + path + " (kept as it was): " + temp + ": " + ErrnoText();
    return false;
  }
  // The data is synced before the rename; otherwise a crash could leave the final name on content
  // that never reached the disk.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved now because close may overwrite errno.
  const std::string writeError = written ? std::string() : ErrnoText();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = "cannot write " + path + " (kept as it was): " + (written ? ErrnoText() : writeError);
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + " (kept as it was): " + ErrnoText();
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is durable once the directory is synced.
  const int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // The new content is already in place here, so a failed sync is only a warning and the write
    // still counts as done.
    if (::fsync(dir) != 0)
      LogWarning("cannot sync the data directory " + directory_ + " after writing " + name + ": " +
                 ErrnoText());
    ::close(dir);
  }
  return true;
}

// --- In memory ---

DataFileRead MemoryDataFiles::Read(std::string_view name, std::size_t maxBytes, std::string& bytes,
                                   std::string& error) {
  bytes.clear();
  if (!IsPlainDataFileName(name)) {
    error = BadNameMessage(name);
    return DataFileRead::Failed;
  }
  auto found = files_.find(name);
  if (found == files_.end()) return DataFileRead::Missing;
  // A file of exactly maxBytes is accepted, as in the disk version.
  if (found->second.size() > maxBytes) {
    error = std::string(name) + " holds " + std::to_string(found->second.size()) +
            " bytes, more than the " + std::to_string(maxBytes) + " it may have";
    return DataFileRead::Failed;
  }
  bytes = found->second;
  return DataFileRead::Read;
}

bool MemoryDataFiles::Replace(std::string_view name, std::string bytes) {
  if (!IsPlainDataFileName(name)) {
    LogError("data file not written: " + BadNameMessage(name));
    return false;
  }
  files_.insert_or_assign(std::string(name), std::move(bytes));
  return true;
}

// Removing a name that isn't stored still returns true, matching the disk version's handling of an
// absent file.
bool MemoryDataFiles::Remove(std::string_view name) {
  if (!IsPlainDataFileName(name)) {
    LogError("data file not removed: " + BadNameMessage(name));
    return false;
  }
  if (auto found = files_.find(name); found != files_.end()) files_.erase(found);
  return true;
}

}  // namespace tinwing
