// Opening the window: the SDL window and GL context, then the SDL input backend and the GL renderer
// as engine subsystems. It lives with the GL renderer, which builds on the SDL window, so the SDL
// folder never includes the GL one. Install after the UI, so the UI's list is built before drawing.
#include <memory>

#include "engine/backends/gl/gl_renderer.h"
#include "engine/backends/sdl/sdl_input.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "engine/render/asset_loaders.h"

namespace tinwing {

bool InstallWindow(Engine& engine, const WindowOptions& options, std::string& error) {
  if (engine.FindSubsystem<GlRenderer>() != nullptr) {
    error = "a window is already open";
    return false;
  }
  std::shared_ptr<SdlWindow> window = SdlWindow::Open(options, error);
  if (!window) return false;
  auto renderer = std::make_unique<GlRenderer>(engine, window);
  if (!renderer->Init(error)) return false;
  engine.AddSubsystem(std::make_unique<SdlInput>(engine.world(), window));
  engine.AddSubsystem(std::move(renderer));
  return true;
}

void RequestScreenshot(Engine& engine) {
  if (GlRenderer* renderer = engine.FindSubsystem<GlRenderer>()) renderer->RequestCapture();
}

bool SaveScreenshot(Engine& engine, const std::string& pngPath, std::string& error) {
  GlRenderer* renderer = engine.FindSubsystem<GlRenderer>();
  if (renderer == nullptr) {
    error =
        "no window is open, so there is no frame to save (screenshots need a display, not "
        "--headless)";
    return false;
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!renderer->Capture(rgba, w, h, error)) return false;
  return WritePng(pngPath, w, h, rgba.data(), error);
}

}  // namespace tinwing
