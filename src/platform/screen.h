// The display the game draws to: size in pixels, orientation and the sleep time-out.
// Header only; the window backend (engine/backends/sdl/) reports the size.
// Pixel coordinates used by pointer input and the immediate-mode GUI start at the top-left corner,
// x to the right and y down.
#pragma once

namespace tinwing {

enum class ScreenOrientation {
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  AutoRotation
};

// Sleep time-out values: a positive number of seconds, or one of these.
constexpr int kSleepNever = -1;
constexpr int kSleepSystemSetting = -2;

class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  float dpi() const { return dpi_; }
  ScreenOrientation orientation() const { return orientation_; }
  // Requests an orientation; a desktop window keeps its shape but reports the request.
  void SetOrientation(ScreenOrientation o) { orientation_ = o; }
  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int t) { sleepTimeout_ = t; }
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool f) { fullscreen_ = f; }

  // Engine side: the window backend reports the drawable size.
  void SetSize(int w, int h, float dpi = 96) {
    width_ = w;
    height_ = h;
    dpi_ = dpi;
  }

 private:
  int width_ = 1280;
  int height_ = 720;
  float dpi_ = 96;
  ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
  int sleepTimeout_ = kSleepSystemSetting;
  bool fullscreen_ = false;
};

}  // namespace tinwing
