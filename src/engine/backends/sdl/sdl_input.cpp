#include "engine/backends/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/controller_mappings.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing {

namespace {

constexpr float kStickDeadZone = 0.2f;     // fraction of full deflection ignored around the centre
constexpr float kRestPitch = 23.578f;      // asin(0.4): the held-phone pose reads y = -0.4
constexpr float kTiltRange = 45.0f;        // emulated tilt reaches this far from rest, degrees
constexpr float kTiltKeyRate = 90.0f;      // degrees per second while a tilt key is held
constexpr float kTiltReturnRate = 120.0f;  // degrees per second back to rest when released
constexpr float kTiltMouseScale = 0.25f;   // degrees per window unit of mouse motion

Key KeyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;  // a phone's back button
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
      return Key::Enter;
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    default:
      return Key::None;
  }
}

// Radial dead zone, rescaled so that just outside it the value starts from 0.
Vec2 DeadZone(float x, float y) {
  const float len = std::sqrt(x * x + y * y);
  if (len <= kStickDeadZone) return {0, 0};
  const float scaled = std::min(1.0f, (len - kStickDeadZone) / (1.0f - kStickDeadZone));
  return {x / len * scaled, y / len * scaled};
}

float StepTowards(float v, float target, float step) {
  if (std::fabs(target - v) <= step) return target;
  return v + (target > v ? step : -step);
}

}  // namespace

SdlInput::SdlInput(World& world, std::shared_ptr<SdlWindow> window,
                   const std::string& controllerMappings)
    : world_(world),
      window_(std::move(window)),
      keyboardHeld_(static_cast<std::size_t>(Key::Count), false),
      padHeld_(static_cast<std::size_t>(Key::Count), false) {
  // Desktop mice are the primary pointer and real touches are touches: no synthesis either way
  // from mouse to touch. Touch-to-mouse stays on, so the first finger also drives the pointer.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    AddControllerMappings(controllerMappings);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
  }
  if (SDL_WasInit(SDL_INIT_SENSOR)) {
    for (int i = 0; i < SDL_NumSensors(); ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
        accelerometer_ = SDL_SensorOpen(i);
        if (accelerometer_) break;
      }
  }
  world_.input().SetAcceleration({0, -0.4f, -0.9165f}, accelerometer_ != nullptr);
  const SdlWindow& w = *window_;
  world_.screen().SetSize(w.drawableWidth(), w.drawableHeight(), w.dpi());
  world_.screen().SetFullscreen(w.fullscreen());
}

SdlInput::~SdlInput() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (accelerometer_) SDL_SensorClose(accelerometer_);
}

void SdlInput::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (c == nullptr) return;
  if (std::find(controllers_.begin(), controllers_.end(), c) != controllers_.end()) {
    SDL_GameControllerClose(c);  // already open: Open added a reference
    return;
  }
  controllers_.push_back(c);
  const char* name = SDL_GameControllerName(c);
  LogInfo(std::string("game controller connected: ") + (name ? name : "unnamed"));
}

void SdlInput::PollInput() {
  const float dt = world_.time().unscaledDeltaTime();
  Input& input = world_.input();
  input.BeginFrame();
  for (auto& [id, f] : fingers_) {
    f.movedThisFrame = false;
    f.delta = {0, 0};
  }
  // Fingers lifted last frame were reported as Ended once; now they go.
  for (auto it = fingers_.begin(); it != fingers_.end();)
    it = (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled)
             ? fingers_.erase(it)
             : ++it;
  for (auto& [id, f] : fingers_) f.phase = TouchPhase::Stationary;
  tiltMouseDelta_ = {0, 0};

  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(&e);

  // Game code may ask for fullscreen through the Screen service.
  // A switch the window refuses is asked for once, not again every frame.
  if (world_.screen().fullscreen() != window_->fullscreen()) {
    window_->SetFullscreen(world_.screen().fullscreen());
    world_.screen().SetFullscreen(window_->fullscreen());
  }
  ApplySleepTimeout();
  PublishTouches();
  UpdateControllers();
  UpdateAcceleration(dt);
}

void SdlInput::LateFrame() {
  const Input& input = world_.input();
  if (input.rumbleCount() == rumblesPlayed_) return;
  rumblesPlayed_ = input.rumbleCount();
  const RumbleRequest& r = input.lastRumble();
  const auto motor = [](float strength) {
    return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f));
  };
  for (SDL_GameController* c : controllers_) {
    const bool played =
        SDL_GameControllerHasRumble(c) == SDL_TRUE &&
        SDL_GameControllerRumble(c, motor(r.lowStrength), motor(r.highStrength),
                                 static_cast<Uint32>(std::max(0, r.milliseconds))) == 0;
    if (!played && !noRumbleLogged_) {
      noRumbleLogged_ = true;
      const char* name = SDL_GameControllerName(c);
      LogInfo(std::string("game controller ") + (name ? name : "unnamed") +
              " cannot rumble; rumble stays off for it");
    }
  }
}

void SdlInput::ToggleFullscreen() {
  window_->SetFullscreen(!window_->fullscreen());
  world_.screen().SetFullscreen(window_->fullscreen());
  // The new size is not known yet: the window system resizes the window later and says so with a
  // size-changed event (see ResizeScreen).
}

void SdlInput::ResizeScreen() {
  window_->RefreshSize();
  Screen& screen = world_.screen();
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  if (w != screen.width() || h != screen.height())
    LogInfo("drawing at " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
  screen.SetSize(w, h, window_->dpi());
}

void SdlInput::ApplySleepTimeout() {
  // The desktop's own time-out cannot be changed from here, only held off: "never" holds the
  // screen saver off, anything else lets the desktop's setting apply.
  const bool hold = world_.screen().sleepTimeout() == kSleepNever;
  if (hold == screenSaverHeld_) return;
  screenSaverHeld_ = hold;
  if (hold)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void SdlInput::ApplyKey(Key k) {
  const std::size_t i = static_cast<std::size_t>(k);
  const bool down = keyboardHeld_[i] || padHeld_[i];
  if (down != world_.input().GetKey(k)) world_.input().SetKey(k, down);
}

void SdlInput::SetPadKey(Key k, bool down) {
  padHeld_[static_cast<std::size_t>(k)] = down;
  ApplyKey(k);
}

void SdlInput::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  Input& input = world_.input();
  const float scale = window_->pixelScale();
  switch (e.type) {
    case SDL_QUIT:
      world_.app().Quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // The player has left the game: it pauses (the game decides how) until they come back.
      input.SetFocusLost();
      // A phone may end a game in the background without another word.
      world_.store().AtSafePoint(SafePoint::Background);
      break;
    case SDL_APP_TERMINATING:
      world_.store().AtSafePoint(SafePoint::Background);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          ResizeScreen();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          window_->SetMinimized(true);
          input.SetFocusLost();
          world_.store().AtSafePoint(SafePoint::Background);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          window_->SetMinimized(false);
          ResizeScreen();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released while another window had focus would stay held forever.
          for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
            keyboardHeld_[static_cast<std::size_t>(k)] = false;
            ApplyKey(static_cast<Key>(k));
          }
          input.SetFocusLost();
          world_.store().AtSafePoint(SafePoint::Background);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (down && !e.key.repeat) {
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
            (alt && (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                     e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER))) {
          ToggleFullscreen();
          if (e.key.keysym.scancode != SDL_SCANCODE_F11) break;  // Alt+Enter is not an Enter press
        }
      }
      if (e.key.repeat) break;
      const Key k = KeyOf(e.key.keysym.scancode);
      if (k == Key::None) break;
      keyboardHeld_[static_cast<std::size_t>(k)] = down;
      ApplyKey(k);
      if (k == Key::T) tiltMouse_ = down;
      break;
    }
    case SDL_MOUSEMOTION:
      input.SetPointerPosition(Vec2(e.motion.x * scale, e.motion.y * scale));
      if (tiltMouse_ && e.motion.which != SDL_TOUCH_MOUSEID)
        tiltMouseDelta_ = tiltMouseDelta_ + Vec2(static_cast<float>(e.motion.xrel),
                                                 static_cast<float>(e.motion.yrel));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        input.SetPointer(Vec2(e.button.x * scale, e.button.y * scale),
                         e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const Vec2 p{e.tfinger.x * static_cast<float>(window_->drawableWidth()),
                   e.tfinger.y * static_cast<float>(window_->drawableHeight())};
      auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
      if (e.type == SDL_FINGERDOWN) {
        // Lowest free small id, as touch ids are on phones.
        int id = 0;
        const auto taken = [&](int candidate) {
          for (auto& [k, f] : fingers_)
            if (f.id == candidate) return true;
          return false;
        };
        while (taken(id)) ++id;
        Finger f;
        f.id = id;
        f.position = p;
        f.phase = TouchPhase::Began;
        fingers_[static_cast<long long>(e.tfinger.fingerId)] = f;
      } else if (it != fingers_.end()) {
        Finger& f = it->second;
        f.delta = f.delta + (p - f.position);
        f.position = p;
        if (e.type == SDL_FINGERUP)
          f.phase = TouchPhase::Ended;
        else if (f.phase != TouchPhase::Began)
          f.phase = TouchPhase::Moved;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
      auto it = std::find(controllers_.begin(), controllers_.end(), c);
      if (it != controllers_.end()) {
        SDL_GameControllerClose(*it);
        controllers_.erase(it);
        LogInfo("game controller disconnected");
      }
      break;
    }
    default:
      break;
  }
}

void SdlInput::PublishTouches() {
  std::vector<Touch> touches;
  touches.reserve(fingers_.size());
  for (auto& [key, f] : fingers_) {
    Touch t;
    t.id = f.id;
    t.phase = f.phase;
    t.position = f.position;
    t.deltaPosition = f.delta;
    touches.push_back(t);
  }
  std::sort(touches.begin(), touches.end(),
            [](const Touch& a, const Touch& b) { return a.id < b.id; });
  world_.input().SetTouches(std::move(touches));
}

void SdlInput::UpdateControllers() {
  float h = 0, v = 0;
  bool a = false, b = false, start = false;
  for (SDL_GameController* c : controllers_) {
    const float x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
    const float y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
    Vec2 stick = DeadZone(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
    // Sticks report y growing downwards; "Vertical" is positive up.
    float ch = stick.x, cv = -stick.y;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) ch = -1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) ch = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) cv = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) cv = -1;
    if (std::fabs(ch) > std::fabs(h)) h = ch;
    if (std::fabs(cv) > std::fabs(v)) v = cv;
    a = a || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
    b = b || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B);
    start = start || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START);
  }
  world_.input().SetGamepadAxes(h, v);
  // Menus answer Enter and Escape; the pad's A and B stand in for them. Start stands in for the
  // player's first pause key (Escape unless they chose another), so it pauses whatever they chose.
  Key pauseKey = world_.input().keyMap().key(KeyAction::Pause, 0);
  if (pauseKey == Key::None) pauseKey = Key::Escape;
  if (pauseKey != padPauseKey_) {
    if (padPauseKey_ != Key::Escape) SetPadKey(padPauseKey_, false);
    padPauseKey_ = pauseKey;
  }
  const bool escape = b || (start && pauseKey == Key::Escape);
  if (a != padHeld_[static_cast<std::size_t>(Key::Enter)]) SetPadKey(Key::Enter, a);
  if (escape != padHeld_[static_cast<std::size_t>(Key::Escape)]) SetPadKey(Key::Escape, escape);
  if (pauseKey != Key::Escape && start != padHeld_[static_cast<std::size_t>(pauseKey)])
    SetPadKey(pauseKey, start);
}

void SdlInput::UpdateAcceleration(float dt) {
  Input& input = world_.input();
  if (accelerometer_) {
    float d[3] = {0, 0, 0};
    if (SDL_SensorGetData(accelerometer_, d, 3) == 0) {
      // SDL reports the push against gravity in m/s² (upright: +y); the game reads gravity's
      // direction in g (upright: -y, flat: -z).
      input.SetAcceleration(Vec3(-d[0], -d[1], -d[2]) / SDL_STANDARD_GRAVITY, true);
    }
    return;
  }
  // Emulated tilt (see the header): keys and T+mouse move the pose, releasing eases it back.
  const float step = kTiltKeyRate * dt;
  const bool keyPitch = input.GetKey(Key::I) || input.GetKey(Key::K);
  const bool keyRoll = input.GetKey(Key::J) || input.GetKey(Key::L);
  if (input.GetKey(Key::K)) tiltPitch_ += step;
  if (input.GetKey(Key::I)) tiltPitch_ -= step;
  if (input.GetKey(Key::L)) tiltRoll_ += step;
  if (input.GetKey(Key::J)) tiltRoll_ -= step;
  if (tiltMouse_) {
    tiltPitch_ += tiltMouseDelta_.y * kTiltMouseScale;
    tiltRoll_ += tiltMouseDelta_.x * kTiltMouseScale;
  }
  if (!keyPitch && !tiltMouse_) tiltPitch_ = StepTowards(tiltPitch_, 0, kTiltReturnRate * dt);
  if (!keyRoll && !tiltMouse_) tiltRoll_ = StepTowards(tiltRoll_, 0, kTiltReturnRate * dt);
  tiltPitch_ = std::clamp(tiltPitch_, -kTiltRange, kTiltRange);
  tiltRoll_ = std::clamp(tiltRoll_, -kTiltRange, kTiltRange);
  const float pitch = (kRestPitch + tiltPitch_) * kDegToRad;
  const float roll = tiltRoll_ * kDegToRad;
  input.SetAcceleration(
      {std::sin(roll) * std::cos(pitch), -std::sin(pitch), -std::cos(roll) * std::cos(pitch)},
      false);
}

}  // namespace tinwing
