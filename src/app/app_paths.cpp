#include "app/app_paths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tinwing {

namespace fs = std::filesystem;

std::string BinaryDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path().string();
}

namespace {

// The first of the places that exists, else the first (so that a message names where the build
// would put it).
std::string FirstExisting(const std::vector<fs::path>& places) {
  std::error_code ec;
  for (const fs::path& p : places)
    if (fs::is_directory(p, ec)) return p.lexically_normal().string();
  return places.front().lexically_normal().string();
}

// Where `cmake --install` puts the game's data, relative to its bin/.
fs::path InstalledDataDir() { return fs::path(BinaryDir()) / ".." / "share" / "tinwing"; }

}  // namespace

std::string DefaultContentDir() {
  return FirstExisting({fs::path(BinaryDir()) / "content", InstalledDataDir() / "content"});
}

std::string DefaultGeneratedDir() {
  return FirstExisting(
      {fs::path(BinaryDir()).parent_path() / "generated", InstalledDataDir() / "generated"});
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
