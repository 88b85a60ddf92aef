// An exclusive lock that keeps a second game process away from a preference store: an advisory
// lock (flock) on a small file beside the database, released by the kernel when the process ends,
// however it ends. The file holds the owner's process id for the message a second process shows.
#pragma once

#include <memory>
#include <string>

namespace tinwing {

class DataDirLock {
 public:
  // Takes the lock on `lockPath`, creating the file. Returns null with `error` set when it cannot;
  // `inUse` tells whether another process holds it (as opposed to the file being unusable).
  static std::unique_ptr<DataDirLock> Take(const std::string& lockPath, std::string& error,
                                           bool& inUse);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tinwing
