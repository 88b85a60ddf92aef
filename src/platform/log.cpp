#include "platform/log.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace tinwing {

namespace {

// Lines kept for the log file before it opens; a run logs a few dozen before that, so this bounds
// only a program that never opens one (tests).
constexpr std::size_t kMaxEarlyLines = 2000;

// Loaders log from worker threads, so every piece of state sits behind one mutex.
struct LogState {
  std::mutex mutex;
  LogLevel minimum = LogLevel::Info;
  std::FILE* file = nullptr;
  std::string filePath;
  // Until the first log file is opened (or fails to), file lines are kept here.
  bool keepEarlyLines = true;
  std::deque<std::string> earlyLines;
  std::size_t earlyLinesDropped = 0;
  std::array<int, 4> counts{};
  std::string lastProblem;
  std::set<std::string, std::less<>> onceKeys;
};

LogState& State() {
  // Never destroyed: objects torn down at exit may still log.
  static LogState* state = new LogState;
  return *state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

std::size_t LevelIndex(LogLevel level) {
  const int i = static_cast<int>(level);
  return static_cast<std::size_t>(i < 0 ? 0 : (i > 3 ? 3 : i));
}

// Writes one line; the caller holds the mutex.
void WriteLine(LogState& s, LogLevel level, std::string_view message) {
  const auto index = LevelIndex(level);
  ++s.counts[index];
  if (level >= LogLevel::Warning) s.lastProblem.assign(message);
  if (level < s.minimum) return;
  const int length = static_cast<int>(message.size());
  std::fprintf(stderr, "tinwing [%s] %.*s\n", LevelName(level), length, message.data());
  if (!s.file && !s.keepEarlyLines) return;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line = std::string(stamp) + " [" + LevelName(level) + "] ";
  line.append(message);
  line += '\n';
  if (s.file) {
    std::fputs(line.c_str(), s.file);
    std::fflush(s.file);
    return;
  }
  s.earlyLines.push_back(std::move(line));
  if (s.earlyLines.size() > kMaxEarlyLines) {
    s.earlyLines.pop_front();
    ++s.earlyLinesDropped;
  }
}

void CloseFile(LogState& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.filePath.clear();
}

// Writes the lines kept from before the file opened; they are written once, into the first file.
void WriteEarlyLines(LogState& s) {
  if (s.earlyLinesDropped > 0)
    std::fprintf(s.file, "(%zu earlier lines were not kept)\n", s.earlyLinesDropped);
  for (const std::string& line : s.earlyLines) std::fputs(line.c_str(), s.file);
  std::fflush(s.file);
  s.earlyLines.clear();
  s.earlyLinesDropped = 0;
}

}  // namespace

// Lines below the minimum level are not printed but still counted, so a test can run quietly and
// still read how many warnings were raised.
void Log(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  WriteLine(s, level, message);
}

void LogWarningOnce(std::string_view key, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.onceKeys.find(key) != s.onceKeys.end()) return;
  s.onceKeys.emplace(key);
  WriteLine(s, LogLevel::Warning, message);
}

void SetLogLevel(LogLevel minimum) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.minimum = minimum;
}

bool OpenLogFile(const std::string& path) {
  namespace fs = std::filesystem;
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  CloseFile(s);
  // The previous run's log stays readable beside the new one.
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) fs::rename(path, path + ".1", ec);
  s.file = std::fopen(path.c_str(), "w");
  if (s.file == nullptr) {
    const std::string reason = std::strerror(errno);
    const std::string key = "log file " + path;
    s.keepEarlyLines = false;
    s.earlyLines.clear();
    if (s.onceKeys.emplace(key).second)
      WriteLine(s, LogLevel::Warning,
                "cannot open the log file " + path + " (" + reason + "); logging to stderr only");
    return false;
  }
  s.filePath = path;
  WriteEarlyLines(s);
  s.keepEarlyLines = false;
  return true;
}

void CloseLogFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  CloseFile(s);
  s.keepEarlyLines = false;
  s.earlyLines.clear();
}

std::string LogFilePath() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.filePath;
}

int LogCount(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.counts[LevelIndex(level)];
}

std::string LastLogProblem() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.lastProblem;
}

}  // namespace tinwing
