// Reads a SQLite write-ahead log and tells whether it is damaged. SQLite itself stops reading a
// log at the first frame whose checksum fails and drops every later frame without a word, so a
// flipped byte or an overwritten header would lose committed values silently.
//
// Damage: a header with a bad magic number or checksum, or a whole frame of the current log (its
// salts match the header's) whose checksum fails. A missing or empty log, frames left over from
// before the log was restarted (other salts), and an incomplete last frame (a writer killed
// between writing a frame's header and its page) are all normal.
#pragma once

#include <string>

namespace tinwing {

// Empty when the log at `walPath` is absent or sound; otherwise what is wrong with it.
std::string FindWalDamage(const std::string& walPath);

}  // namespace tinwing
