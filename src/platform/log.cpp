#include "platform/log.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>

namespace tinwing {

namespace {

// Loaders log from worker threads, so every piece of state sits behind one mutex.
struct LogState {
  std::mutex mutex;
  LogLevel minimum = LogLevel::Info;
  std::FILE* file = nullptr;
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
  if (s.file) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(s.file, "%s [%s] %.*s\n", stamp, LevelName(level), length, message.data());
    std::fflush(s.file);
  }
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

void SetLogFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return;
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) {
    WriteLine(s, LogLevel::Warning, "cannot open log file " + path + "; logging to stderr only");
  }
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
