// The SDL window with its OpenGL context (3.3 core, or ES 3.0), shared by the input backend (which
// feeds it window events) and the GL renderer (which draws into it and presents). Held through a
// shared_ptr by both, so the context outlives every GL object the renderer frees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/install.h"

struct SDL_Window;

namespace tinwing {

class SdlWindow {
 public:
  // Opens SDL video, the window and the GL context and makes it current. nullptr with `error` set
  // when there is no display or no usable GL.
  static std::shared_ptr<SdlWindow> Open(const WindowOptions& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Drawable size in pixels (larger than the window size on a high-DPI screen).
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  // Drawable pixels per window unit (1 except on high-DPI screens); pointer events come in units.
  float pixelScale() const { return pixelScale_; }
  float dpi() const { return dpi_; }
  // Re-reads sizes after a resize or a display change.
  void RefreshSize();

  bool minimized() const { return minimized_; }
  void SetMinimized(bool m) { minimized_ = m; }
  bool fullscreen() const { return fullscreen_; }
  // Desktop-sized borderless fullscreen, or back to the window. The new size comes with the
  // window's resize event (RefreshSize), not at once.
  void SetFullscreen(bool on);
  bool vsync() const { return vsync_; }
  // False when the driver refuses (Xvfb has no vsync); the request is remembered anyway.
  bool SetVsync(bool on);
  bool gles() const { return gles_; }

  void Swap();
  SDL_Window* handle() const { return window_; }
  // "4.5 (Core Profile) Mesa ..." and the renderer name, for logs.

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  uint32_t sdlSubsystems_ = 0;  // what Open initialised, quit again on close
  int drawableW_ = 0, drawableH_ = 0;
  int windowedW_ = 0, windowedH_ = 0;  // window size before fullscreen, restored after it
  float pixelScale_ = 1;
  float dpi_ = 96;
  bool minimized_ = false;
  bool fullscreen_ = false;
  bool vsync_ = true;
  bool gles_ = false;
};

}  // namespace tinwing
