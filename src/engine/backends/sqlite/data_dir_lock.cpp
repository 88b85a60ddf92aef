/*
 * Holds an exclusive flock on a file for as long as the returned object lives; a null result comes
 * with a message, and inUse separates a busy lock from other failures.
 */
#include "engine/backends/sqlite/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tinwing {

std::unique_ptr<DataDirLock> DataDirLock::Take(const std::string& lockPath, std::string& error,
                                               bool& inUse) {
  inUse = false;
  // Opened without O_TRUNC, because a refused caller must still find the running owner's pid in
  // the file.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the lock file " + lockPath + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since later calls may overwrite errno.
    const int err = errno;
    if (err == EWOULDBLOCK) {
      inUse = true;
      char owner[32] = {};
      const ssize_t got = ::pread(fd, owner, sizeof owner - 1, 0);
      std::string pid = got > 0 ? std::string(owner, static_cast<std::size_t>(got)) : "";
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      error = "another Tinwing process" + (pid.empty() ? std::string() : " (pid " + pid + ")") +
              " is using this preference store (lock " + lockPath + ")";
    } else {
      error = "cannot lock " + lockPath + ": " + std::strerror(err);
    }
    ::close(fd);
    return nullptr;
  }
  // The owner's pid, for the message above; failing to write it only makes that message shorter.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, or writing 99 over 4321 would leave a stray 1 on a second line.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t wrote = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

// Closing releases the lock; the file stays behind with the old pid, so its presence alone does
// not mean an owner.
DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace tinwing
