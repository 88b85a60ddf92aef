#include "engine/backends/headless/headless_application.h"

#include <cctype>

#include "platform/log.h"

namespace tinwing {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Keeps a refused link readable in the log without letting it write control characters there.
std::string Printable(std::string_view s) {
  std::string out;
  for (char ch : s.substr(0, 200)) out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
  return out;
}

}  // namespace

bool IsWebLink(std::string_view url) {
  std::size_t rest;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  if (url.size() <= rest || url[rest] == '/') return false;  // no host
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool HeadlessApplication::OpenUrl(std::string_view url) {
  lastUrl_ = std::string(url);
  if (!IsWebLink(url)) {
    LogWarning("OpenUrl: refused '" + Printable(url) + "' (only http and https links open)");
    return false;
  }
  LogInfo("OpenUrl: " + std::string(url) + " (headless run: no browser is started)");
  return false;
}

}  // namespace tinwing
