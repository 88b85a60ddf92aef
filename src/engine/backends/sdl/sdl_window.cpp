#include "engine/backends/sdl/sdl_window.h"

#include <SDL.h>

#include "engine/start/start_trace.h"
#include "platform/log.h"

namespace tinwing {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

std::string NoDisplayMessage(const char* what) {
  return std::string(what) + ": " + SDL_GetError() +
         ". No display is available: set DISPLAY (or run under xvfb-run), or run with --headless";
}

}  // namespace

std::shared_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string& error) {
  // The screen saver is allowed until the game asks to hold it off (Screen's sleep time-out, while
  // a level runs); SDL would otherwise disable it for the whole process.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  Uint32 subsystems = kSubsystems;
  if (SDL_InitSubSystem(subsystems) != 0) {
    // Controllers or sensors missing must not cost the window: retry with video alone.
    subsystems = SDL_INIT_VIDEO;
    if (SDL_InitSubSystem(subsystems) != 0) {
      error = NoDisplayMessage("cannot open the video system");
      return nullptr;
    }
    LogWarning(std::string("game controllers and sensors unavailable: ") + SDL_GetError());
  }
  StartTraceMark("SDL video and controllers started");
  std::shared_ptr<SdlWindow> w(new SdlWindow());
  w->sdlSubsystems_ = subsystems;
  // With no display SDL falls back on its offscreen driver by itself, and the game would run with
  // nothing to see. That driver counts only when asked for by name (tests, benchmarks, CI).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    error = "no display is available (SDL found only its \"" + driver +
            "\" video driver): set DISPLAY (or run under xvfb-run), or run with --headless";
    return nullptr;
  }
  w->gles_ = options.gles;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int width = options.width > 0 ? options.width : 1280;
  const int height = options.height > 0 ? options.height : 720;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (w->window_ == nullptr) {
    error = NoDisplayMessage("cannot create the window");
    return nullptr;
  }
  StartTraceMark("window created (GL driver loaded)");
  w->fullscreen_ = options.fullscreen;
  // A game started in fullscreen leaves it for a window of the size asked for.
  w->windowedW_ = width;
  w->windowedH_ = height;
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (w->context_ == nullptr) {
    error = std::string("cannot create an ") +
            (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError() +
            ". Run with --headless to play without a display";
    return nullptr;
  }
  StartTraceMark("GL context created");
  // The GL renderer checks the context's version before it draws anything.
  SDL_GL_MakeCurrent(w->window_, w->context_);
  LogInfo(std::string("window open (video driver ") + SDL_GetCurrentVideoDriver() + ")");
  w->SetVsync(options.vsync);
  w->RefreshSize();
  return w;
}

SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlSubsystems_) SDL_QuitSubSystem(sdlSubsystems_);
}

void SdlWindow::RefreshSize() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  if (drawableW_ <= 0 || drawableH_ <= 0) {
    drawableW_ = ww;
    drawableH_ = wh;
  }
  pixelScale_ = ww > 0 ? static_cast<float>(drawableW_) / static_cast<float>(ww) : 1.0f;
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    dpi_ = ddpi;
  else
    dpi_ = 96.0f * pixelScale_;
}

void SdlWindow::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogWarning(std::string("cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  // Not every video driver (nor every window manager) gives the window its old size back.
  if (!on && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
  // The size is read when the window system reports the resize: right after the request it is
  // usually still the old one.
  fullscreen_ = on;
}

bool SdlWindow::SetVsync(bool on) {
  vsync_ = on;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) == 0) return true;
  // Some drivers (Xvfb) have no swap control; that is not worth more than a debug line.
  LogDebug(std::string("swap interval not changed: ") + SDL_GetError());
  return false;
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace tinwing
