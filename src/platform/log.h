// A levelled log: every line goes to stderr and to the run's log file ("tinwing.log" in the data
// directory). Lines logged before the file is open are kept and written into it when it opens, so
// the file holds the run from its first line. Bad data is logged and a usable value used instead;
// nothing here throws.
// Implemented in platform/log.cpp.
#pragma once

#include <string>
#include <string_view>

namespace tinwing {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void Log(LogLevel level, std::string_view message);
inline void LogDebug(std::string_view m) { Log(LogLevel::Debug, m); }
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }
// Logs a warning only the first time `key` is seen in this process.
void LogWarningOnce(std::string_view key, std::string_view message);

// Lines below this level are dropped (default Info).
void SetLogLevel(LogLevel minimum);
// Starts the log file at `path` for this run: a file already there is kept as `path` + ".1"
// (replacing the one before it), and the lines logged so far are written first. Closes any log file
// open before. False, with one warning per path, when the file cannot be opened: the log then goes
// to stderr only.
bool OpenLogFile(const std::string& path);
// Closes the log file; later lines go to stderr only and are no longer kept for a file.
void CloseLogFile();
// The open log file's path, empty when none is open.
std::string LogFilePath();
// Number of lines logged at `level` since start (tests read it).
int LogCount(LogLevel level);
// The last line logged at Warning or above (tests read it).
std::string LastLogProblem();

}  // namespace tinwing
