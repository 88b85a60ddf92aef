#include "engine/engine.h"
#include "engine/install.h"

namespace tinwing {

// TEMPORARY until the window backend lands.
bool InstallWindow(Engine&, const WindowOptions&, std::string& error) {
  error = "no window backend in this build; run with --headless";
  return false;
}
bool SaveScreenshot(Engine&, const std::string&, std::string& error) {
  error = "no renderer";
  return false;
}

}  // namespace tinwing
