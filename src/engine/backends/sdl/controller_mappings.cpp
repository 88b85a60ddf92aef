#include "engine/backends/sdl/controller_mappings.h"

#include <SDL.h>

#include <fstream>

#include "platform/log.h"

namespace tinwing {

namespace {

// SDL's own file loader skips what it cannot read without a word; this one reads the file line by
// line so that a fault can be named.
bool ForOtherPlatform(const std::string& line) {
  const std::string key = "platform:";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const std::size_t begin = at + key.size();
  const std::size_t end = line.find(',', begin);
  return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin) !=
         SDL_GetPlatform();
}

}  // namespace

int AddControllerMappings(const std::string& path) {
  if (path.empty()) return 0;
  std::ifstream file(path);
  if (!file) return 0;
  int added = 0, lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (ForOtherPlatform(line)) continue;
    if (SDL_GameControllerAddMapping(line.c_str()) < 0) {
      LogWarning(path + " line " + std::to_string(lineNumber) + ": not a controller mapping (" +
                 SDL_GetError() + "); the line is skipped");
      continue;
    }
    ++added;
  }
  if (added > 0) LogInfo("controller mappings added from " + path + ": " + std::to_string(added));
  return added;
}

}  // namespace tinwing
