// The application service of a run without a desktop: quitting works as everywhere; links are
// checked like the desktop opener checks them, then only logged, since nothing here can show them.
#pragma once

#include <string>
#include <string_view>

#include "platform/application.h"

namespace tinwing {

class HeadlessApplication final : public Application {
 public:
  void Quit() override { quitRequested_ = true; }
  bool quitRequested() const override { return quitRequested_; }
  // Never hands a link over (returns false); a valid one is logged as not opened, anything else
  // is logged as refused.
  bool OpenUrl(std::string_view url) override;
  Platform platform() const override { return Platform::Desktop; }

  // The last link asked for (tests read it).
  const std::string& lastUrl() const { return lastUrl_; }

 private:
  bool quitRequested_ = false;
  std::string lastUrl_;
};

}  // namespace tinwing
