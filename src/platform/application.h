// The application: quitting, and opening web links in the platform's browser.
// Implemented by engine/services/desktop_application.cpp and, headless,
// engine/backends/headless/headless_application.cpp.
#pragma once

#include <string_view>

namespace tinwing {

enum class Platform { Desktop, Android };

class Application {
 public:
  virtual ~Application() = default;
  // Ends the main loop after the current frame (OnQuit runs on every component first).
  virtual void Quit() = 0;
  virtual bool quitRequested() const = 0;
  // Opens an http or https link with the desktop's opener (no shell). Anything else is refused
  // and logged; returns whether the link was handed over.
  virtual bool OpenUrl(std::string_view url) = 0;
  // Which platform this build plays the role of. A desktop build stands for the Windows player
  // and editor of the original platform list.
  virtual Platform platform() const = 0;
  virtual bool editor() const { return false; }
};

}  // namespace tinwing
