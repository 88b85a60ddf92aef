#include "app/app_paths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tinwing {

namespace fs = std::filesystem;

std::string BinaryDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path().string();
}

std::string DefaultContentDir() { return (fs::path(BinaryDir()) / "content").string(); }

std::string DefaultGeneratedDir() {
  return (fs::path(BinaryDir()).parent_path() / "generated").string();
}

std::string DefaultDataDir() {
  // Only absolute values count, as the XDG rules say; a relative one is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "tinwing").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return (fs::path(home) / ".local" / "share" / "tinwing").string();
  return (fs::current_path() / "tinwing-data").string();
}

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace tinwing
