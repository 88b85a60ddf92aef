// Named files of the game's own in the data directory, for what does not fit the preference
// store (a recorded flight path). Implemented in engine/services/data_files.cpp: on disk beside
// the store, or in memory for runs that must not touch the player's data (a replay, a run with a
// memory store).
//
// A name is a plain file name: letters, digits, '.', '_' and '-', not starting with '.', at most
// 64 characters. Anything else (a path, "..") is refused with a message; nothing outside the data
// directory is ever read or written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tinwing {

enum class DataFileRead { Read, Missing, Failed };

class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // Reads the whole file `name` into `bytes`. Missing: there is no such file. Failed: `error`
  // says why (a bad name, a read error, or a file longer than `maxBytes`, which is not read).
  virtual DataFileRead Read(std::string_view name, std::size_t maxBytes, std::string& bytes,
                            std::string& error) = 0;
  // Replaces the file `name` with `bytes`, off the caller's thread. The file is always either the
  // one before or the new one complete: the new bytes go to a temporary file that is synced and
  // then renamed over the old one. A failure is logged with the file's name and keeps the old
  // file. False only for a bad name (logged too): nothing is written then.
  virtual bool Replace(std::string_view name, std::string bytes) = 0;
  // Removes the file `name` (a missing one is no error), in order with the replacements asked for
  // before it. False only for a bad name (logged).
  virtual bool Remove(std::string_view name) = 0;
  // Waits until every Replace asked for so far has finished (tests, the end of the process).
  virtual void WaitForWrites() = 0;
  // Whether the files outlive the process (false: kept in memory for this run only).
  virtual bool persistent() const = 0;
};

}  // namespace tinwing
