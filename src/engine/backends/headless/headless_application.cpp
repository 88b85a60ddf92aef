#include "engine/backends/headless/headless_application.h"

#include "engine/services/desktop_application.h"
#include "platform/log.h"

namespace tinwing {
namespace {

// Keeps a refused link readable in the log without letting it write control characters there.
std::string Printable(std::string_view s) {
  std::string out;
  for (char ch : s.substr(0, 200))
    out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
  return out;
}

}  // namespace

bool HeadlessApplication::OpenUrl(std::string_view url) {
  lastUrl_ = std::string(url);
  if (!IsOpenableUrl(url)) {
    LogWarning("OpenUrl: refused '" + Printable(url) + "' (only http and https links open)");
    return false;
  }
  LogInfo("OpenUrl: " + std::string(url) + " (headless run: no browser is started)");
  return false;
}

}  // namespace tinwing
