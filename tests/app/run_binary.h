// Runs the built tinwing binary as a child process, with no display and no sound card, and
// collects what it printed. `args` are fixed strings of the test (passed to the shell as they
// stand). Needs TINWING_BINARY, defined for the app tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tinwing::test {

struct BinaryRun {
  int exitCode = -1;
  std::string output;
};

enum class Stderr { Kept, Dropped };

inline BinaryRun RunBinary(const std::string& args, Stderr stderrTo) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy '" +
                              std::string(TINWING_BINARY) + "' " + args +
                              (stderrTo == Stderr::Kept ? " 2>&1" : " 2>/dev/null");
  BinaryRun r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace tinwing::test
