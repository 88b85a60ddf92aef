#include "engine/services/desktop_application.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log.h"

namespace tinwing {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A refused link may hold anything: show it escaped and shortened so it cannot forge log lines.
std::string ForLog(std::string_view text) {
  std::string out;
  for (char ch : text.substr(0, 200)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  if (text.size() > 200) out += "...";
  return out;
}

// Starts argv detached (double fork, so no zombie is left and nothing is waited for beyond the
// intermediate child). A close-on-exec pipe reports whether exec itself failed.
bool Spawn(const std::vector<std::string>& args, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent may have other threads.
    const pid_t grandchild = ::fork();
    if (grandchild != 0) {
      if (grandchild < 0) {
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
      }
      ::_exit(0);
    }
    ::setsid();
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
      if (devNull > STDERR_FILENO) ::close(devNull);
    }
    ::execvp(argv[0], argv.data());
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int childErrno = 0;
  ssize_t got;
  while ((got = ::read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got > 0) {
    error = std::string("cannot start ") + args[0] + ": " + std::strerror(childErrno);
    return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  std::size_t rest;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  // A host must follow: "http://" alone or "http:///path" names no site.
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  // Only the characters a URL may hold; quotes, backticks, backslashes, braces and the like are
  // never needed in a link and are refused as well, in case the opener mishandles them.
  static constexpr std::string_view kAllowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=%";
  return url.find_first_not_of(kAllowed) == std::string_view::npos;
}

std::vector<std::string> OpenerArguments(std::string_view opener, std::string_view url) {
  return {std::string(opener), std::string(url)};
}

bool DesktopApplication::OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    LogWarning("refused to open \"" + ForLog(url) + "\": only http and https links are opened");
    return false;
  }
  std::string error;
  if (!Spawn(OpenerArguments(opener_, url), error)) {
    LogError("cannot open link: " + error);
    return false;
  }
  return true;
}

}  // namespace tinwing
