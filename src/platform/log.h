// A levelled log: every line goes to stderr and, once a data directory is known, to
// "tinwing.log" in it. Bad data is logged and a usable value used instead; nothing here throws.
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
// Also write to this file (appending); empty closes it.
void SetLogFile(const std::string& path);
// Number of lines logged at `level` since start (tests read it).
int LogCount(LogLevel level);
// The last line logged at Warning or above (tests read it).
std::string LastLogProblem();

}  // namespace tinwing
