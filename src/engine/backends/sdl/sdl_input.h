// The SDL input backend: once per frame, before anything else runs, it drains SDL's event queue
// into the world's Input (keys, mouse as the primary pointer, touches, game controllers, the
// accelerometer or its desktop emulation) and answers window events (resize, minimise, close,
// fullscreen toggles on F11 and Alt+Enter). It also holds the screen saver off while the Screen
// service's sleep time-out is kSleepNever.
//
// Tilt emulation, on a desktop with no accelerometer: the reported acceleration rests at the pose
// of a phone held tilted back (y = -0.4, the neutral pose of tilt steering). I / K tilt the top
// edge away / towards the player, J / L tilt the left / right edge down; holding T and moving the
// mouse does the same (mouse away = I, towards you = K, left = J, right = L). Released, the pose
// eases back to rest.
//
// Rumble: the latest Input::Rumble request is played on the opened controllers after the frame's
// logic (SDL_GameControllerRumble); without a controller nothing happens.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/sdl_window.h"
#include "engine/subsystem.h"
#include "platform/input.h"

struct _SDL_GameController;
struct _SDL_Sensor;

namespace tinwing {

class World;

class SdlInput : public EngineSubsystem {
 public:
  // `controllerMappings`: a gamecontrollerdb.txt to add before controllers are opened (empty or
  // missing: none).
  SdlInput(World& world, std::shared_ptr<SdlWindow> window, const std::string& controllerMappings);
  ~SdlInput() override;

  // Frame step 1: clears last frame's edges, applies every pending event, reads controllers and
  // the sensor (or moves the emulated tilt by the frame's real time).
  void PollInput() override;
  // After the frame's logic: plays a rumble the game asked for in this frame on every opened
  // controller that has motors. One that has none is named once in the log, then left alone.
  void LateFrame() override;

  // Tilt emulation pose in degrees (pitch: top edge towards the player is positive; roll: right
  // edge down is positive), for tests and the overlay.
  float tiltPitch() const { return tiltPitch_; }
  float tiltRoll() const { return tiltRoll_; }

 private:
  struct Finger {
    int id = 0;
    Vec2 position, delta;
    TouchPhase phase = TouchPhase::Began;
    bool movedThisFrame = false;
  };
  void HandleEvent(const void* event);
  void UpdateControllers();
  void UpdateAcceleration(float dt);
  void PublishTouches();
  void SetPadKey(Key k, bool down);
  void ApplyKey(Key k);
  void OpenController(int deviceIndex);
  // F11 / Alt+Enter: asks for the other mode; the size follows with the resize event.
  void ToggleFullscreen();
  // Takes the window's new drawable size into the Screen service, where the UI reads it.
  void ResizeScreen();
  // Holds the screen saver off while the Screen service's sleep time-out says "never".
  void ApplySleepTimeout();

  World& world_;
  std::shared_ptr<SdlWindow> window_;
  std::map<long long, Finger> fingers_;  // by SDL finger id
  std::vector<_SDL_GameController*> controllers_;
  _SDL_Sensor* accelerometer_ = nullptr;
  // Keys held on the keyboard and on a controller, combined into Input's one held flag.
  std::vector<bool> keyboardHeld_, padHeld_;
  float tiltPitch_ = 0, tiltRoll_ = 0;
  bool tiltMouse_ = false;
  bool screenSaverHeld_ = false;
  Vec2 tiltMouseDelta_;
  Key padPauseKey_ = Key::Escape;  // the key a controller's Start holds down
  int rumblesPlayed_ = 0;          // Input::rumbleCount() when a request was last played
  bool noRumbleLogged_ = false;
};

}  // namespace tinwing
