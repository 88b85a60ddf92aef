// Kills a real game run at random moments and checks the preference store after every kill: the
// file passes its integrity check, the bank never goes down, and the game starts again. Before
// the kills it checks that a second game on the same data directory is refused.
//
//   tinwing_kill_test GAME_BINARY KILLS SEED
//
// Prints one line of figures (kills, bank growth per kill, failures); exits 0 when every check
// passed. scripts/kill-test.sh runs it a thousand times; ctest runs it fifty times.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kExitInUse = 75;  // the game's exit code when another game holds the data dir

// Starts the game flying on autopilot for far longer than any kill waits; stderr goes to `err`.
pid_t StartGame(const std::string& binary, const fs::path& dataDir, unsigned seed,
                const fs::path& err) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_WRONLY);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(errFd, STDERR_FILENO);
  const std::string dir = dataDir.string();
  const std::string seedText = std::to_string(seed);
  std::vector<const char*> args = {binary.c_str(),   "--headless", "--scene",   "S3_CityToy",
                                   "--autopilot",    "--frames",   "100000000", "--seed",
                                   seedText.c_str(), "--data-dir", dir.c_str(), nullptr};
  ::execv(binary.c_str(), const_cast<char* const*>(args.data()));
  ::_exit(127);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens the store as the next game would (the journal is recovered), checks it, reads the bank.
bool ReadBank(const fs::path& db, int& bank, std::string& why) {
  sqlite3* handle = nullptr;
  bool ok = sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  std::string check;
  sqlite3_stmt* s = nullptr;
  if (ok && sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  if (check != "ok") {
    why = "integrity check: " + (check.empty() ? std::string(sqlite3_errmsg(handle)) : check);
    sqlite3_close_v2(handle);
    return false;
  }
  bank = 0;
  if (sqlite3_prepare_v2(handle, "SELECT int_value FROM prefs WHERE key = 'MoneyInBank'", -1, &s,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    bank = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close_v2(handle);
  return true;
}

// A second game on a data directory in use must say so and exit with its own code.
bool SecondGameIsRefused(const std::string& binary, const fs::path& dataDir, std::string& why) {
  const fs::path err1 = dataDir.parent_path() / "first.err";
  const fs::path err2 = dataDir.parent_path() / "second.err";
  const pid_t first = StartGame(binary, dataDir, 1, err1);
  // The first holds the lock once its store is open: wait for the lock file's owner line.
  for (int i = 0; i < 200 && ReadFile(dataDir / "prefs.db.lock").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const pid_t second = StartGame(binary, dataDir, 2, err2);
  int status = 0;
  ::waitpid(second, &status, 0);
  ::kill(first, SIGKILL);
  int firstStatus = 0;
  ::waitpid(first, &firstStatus, 0);
  const std::string message = ReadFile(err2);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != kExitInUse ||
      message.find("another Tinwing process") == std::string::npos) {
    why = "second game: status " + std::to_string(status) + ", said: " + message;
    return false;
  }
  if (!WIFSIGNALED(firstStatus)) {
    why = "the first game ended before it was killed: " + ReadFile(err1);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s GAME_BINARY KILLS SEED\n", argv[0]);
    return 64;
  }
  const std::string binary = argv[1];
  const int kills = std::max(1, std::atoi(argv[2]));
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  const fs::path work = fs::temp_directory_path() / ("tinwing_kill_" + std::to_string(::getpid()));
  fs::remove_all(work);
  const fs::path dataDir = work / "data";
  fs::create_directories(dataDir);
  const fs::path db = dataDir / "prefs.db";
  const fs::path err = work / "game.err";

  int failures = 0;
  std::string why;
  if (!SecondGameIsRefused(binary, dataDir, why)) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    ++failures;
  }

  std::mt19937 random(seed);
  // Up to 0.6 s: from before the store is open to well into a run (coins come in every
  // few tens of milliseconds at the headless pace).
  std::uniform_int_distribution<int> delayMs(0, 600);
  int bank = 0;
  if (!ReadBank(db, bank, why)) bank = 0;
  int minGrowth = INT_MAX, maxGrowth = INT_MIN;
  long long totalGrowth = 0;
  for (int i = 0; i < kills; ++i) {
    const int delay = delayMs(random);
    const pid_t game = StartGame(binary, dataDir, seed + static_cast<unsigned>(i), err);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(game, SIGKILL);
    int status = 0;
    ::waitpid(game, &status, 0);
    if (!WIFSIGNALED(status)) {
      std::fprintf(stderr, "FAIL kill %d: the game ended by itself (status %d): %s\n", i, status,
                   ReadFile(err).c_str());
      ++failures;
    }
    int now = 0;
    if (!ReadBank(db, now, why)) {
      std::fprintf(stderr, "FAIL kill %d (after %d ms): %s\n", i, delay, why.c_str());
      ++failures;
      continue;
    }
    if (now < bank) {
      std::fprintf(stderr, "FAIL kill %d (after %d ms): the bank went down from %d to %d\n", i,
                   delay, bank, now);
      ++failures;
    }
    minGrowth = std::min(minGrowth, now - bank);
    maxGrowth = std::max(maxGrowth, now - bank);
    totalGrowth += now - bank;
    bank = now;
  }
  std::printf(
      "kills=%d seed=%u bank=%d growth_per_kill_min=%d growth_per_kill_max=%d "
      "growth_per_kill_mean=%.1f failures=%d\n",
      kills, seed, bank, minGrowth, maxGrowth, static_cast<double>(totalGrowth) / kills, failures);
  if (failures == 0) fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
