// The application on a desktop: quitting, and opening web links with the desktop's opener
// (xdg-open), started directly with an argument vector, never through a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/application.h"

namespace tinwing {

// True for a link that may be handed to the opener: scheme http or https (any case) followed by
// "//" and a host, only the characters of a URL (letters, digits, -._~:/?#[]@!$&'()*+,;=%; no
// whitespace, control characters, quotes, backticks or backslashes), at most
// kMaxUrlLength bytes. Everything else (file:, javascript:, data:, bare paths...) is refused.
bool IsOpenableUrl(std::string_view url);
constexpr std::size_t kMaxUrlLength = 4096;

// The argument vector that starts `opener` for `url`: the url is one element, whatever it holds.
std::vector<std::string> OpenerArguments(std::string_view opener, std::string_view url);

class DesktopApplication final : public Application {
 public:
  // `opener` is the program looked up on PATH that opens links (tests pass a recorder).
  explicit DesktopApplication(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  void Quit() override { quitRequested_ = true; }
  bool quitRequested() const override { return quitRequested_; }
  // Refused links are logged and return false; so does an opener that cannot be started.
  // Returns once the opener has started (it is detached and never waited for).
  bool OpenUrl(std::string_view url) override;
  Platform platform() const override { return Platform::Desktop; }

 private:
  std::string opener_;
  bool quitRequested_ = false;
};

}  // namespace tinwing
