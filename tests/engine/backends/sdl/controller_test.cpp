// Game controllers through SDL's virtual joysticks: plugged in and out while the game runs, the
// left stick and the d-pad on the steering axes, A and B as Enter and Escape, and extra mappings
// from a gamecontrollerdb.txt; rumble on the motors, and Start as the player's pause key.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/install.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

// Edges last one frame: record them from inside it.
class PressProbe : public Component {
 public:
  static constexpr const char* kTypeName = "PressProbe";
  void OnFrame() override {
    enterDown = world().input().GetKeyDown(Key::Enter);
    escapeDown = world().input().GetKeyDown(Key::Escape);
  }
  bool enterDown = false, escapeDown = false;
};

// One virtual device, attached and detached by the test while the game runs.
class VirtualPad {
 public:
  // A device SDL knows as a game controller (its buttons and axes in SDL's controller order).
  static SDL_VirtualJoystickDesc Gamepad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    d.name = "Tinwing Test Pad";
    return d;
  }
  // A plain joystick with no mapping of its own: a controller only through a mappings file.
  static SDL_VirtualJoystickDesc PlainStick() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 2;
    d.vendor_id = 0x1234;
    d.product_id = 0x5678;
    d.name = "Tinwing Plain Stick";
    return d;
  }
  // The gamepad with motors: every rumble SDL hands it is recorded.
  struct Rumbles {
    int count = 0;
    Uint16 low = 0, high = 0;
  };
  static SDL_VirtualJoystickDesc RumblePad(Rumbles& into) {
    SDL_VirtualJoystickDesc d = Gamepad();
    d.name = "Tinwing Rumble Pad";
    d.userdata = &into;
    d.Rumble = [](void* userdata, Uint16 low, Uint16 high) {
      auto& r = *static_cast<Rumbles*>(userdata);
      ++r.count;
      r.low = low;
      r.high = high;
      return 0;
    };
    return d;
  }
  void Attach(const SDL_VirtualJoystickDesc& desc) {
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  }
  void Detach() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
  }
  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  ~VirtualPad() { Detach(); }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The offscreen window never has focus; without this SDL drops the pad's input.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    dir_ = fs::temp_directory_path() / ("tinwing_pads_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    probe_ = h_.world().CreateObject("Probe").Add<PressProbe>();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void OpenWindow(const std::string& mappings = "") {
    WindowOptions o;
    o.width = 200;
    o.height = 100;
    o.controllerMappings = mappings;
    std::string error;
    ASSERT_TRUE(InstallWindow(h_.engine(), o, error)) << error;
  }
  float Horizontal() { return h_.input().GetAxisRaw("Horizontal"); }
  float Vertical() { return h_.input().GetAxisRaw("Vertical"); }

  Harness h_;
  fs::path dir_;
  PressProbe* probe_ = nullptr;
};

TEST_F(ControllerTest, APadPluggedInMidRunSteersAndPressesAndLetsGoWhenUnplugged) {
  OpenWindow();
  h_.Step(3);
  VirtualPad pad;
  pad.Attach(VirtualPad::Gamepad());
  h_.Step(1);
  EXPECT_EQ(Horizontal(), 0.0f);

  struct Case {
    const char* what;
    int axis, button;  // -1: none
    Sint16 value;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {"stick right", SDL_CONTROLLER_AXIS_LEFTX, -1, 32767, 1, 0},
      {"stick left", SDL_CONTROLLER_AXIS_LEFTX, -1, -32768, -1, 0},
      {"stick up", SDL_CONTROLLER_AXIS_LEFTY, -1, -32768, 0, 1},
      {"stick down", SDL_CONTROLLER_AXIS_LEFTY, -1, 32767, 0, -1},
      {"inside the dead zone", SDL_CONTROLLER_AXIS_LEFTX, -1, 3000, 0, 0},
      {"d-pad left", -1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, -1, 0},
      {"d-pad right", -1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 1, 0},
      {"d-pad up", -1, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 1},
      {"d-pad down", -1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.axis >= 0) pad.Axis(c.axis, c.value);
    if (c.button >= 0) pad.Button(c.button, true);
    h_.Step(1);
    EXPECT_NEAR(Horizontal(), c.horizontal, 1e-3f);
    EXPECT_NEAR(Vertical(), c.vertical, 1e-3f);
    if (c.axis >= 0) pad.Axis(c.axis, 0);
    if (c.button >= 0) pad.Button(c.button, false);
    h_.Step(1);
    EXPECT_EQ(Horizontal(), 0.0f);
    EXPECT_EQ(Vertical(), 0.0f);
  }

  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  h_.Step(1);
  EXPECT_TRUE(probe_->enterDown);
  EXPECT_TRUE(h_.input().GetKey(Key::Enter));
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  h_.Step(1);
  EXPECT_FALSE(h_.input().GetKey(Key::Enter));
  EXPECT_TRUE(probe_->escapeDown);
  pad.Button(SDL_CONTROLLER_BUTTON_B, false);
  h_.Step(1);

  // Unplugged with the stick pushed and A held: nothing stays pushed or held.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  h_.Step(1);
  ASSERT_GT(Horizontal(), 0.5f);
  ASSERT_TRUE(h_.input().GetKey(Key::Enter));
  pad.Detach();
  h_.Step(1);
  EXPECT_EQ(Horizontal(), 0.0f);
  EXPECT_EQ(Vertical(), 0.0f);
  EXPECT_FALSE(h_.input().GetKey(Key::Enter));

  // And a second plug-in works as the first did.
  VirtualPad again;
  again.Attach(VirtualPad::Gamepad());
  h_.Step(1);
  again.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  h_.Step(1);
  EXPECT_NEAR(Horizontal(), -1.0f, 1e-3f);
}

TEST_F(ControllerTest, ARumbleRequestReachesThePadsMotorsOnceAndAPadWithoutMotorsIsNamedOnce) {
  OpenWindow();
  // No controller: a request does nothing and says nothing.
  const int infos = LogCount(LogLevel::Info);
  h_.input().Rumble(1, 1, 100);
  h_.Step(1);
  EXPECT_EQ(LogCount(LogLevel::Info), infos);

  VirtualPad::Rumbles rumbles;
  VirtualPad pad;
  pad.Attach(VirtualPad::RumblePad(rumbles));
  h_.Step(1);
  EXPECT_EQ(rumbles.count, 0) << "a request already played is not played again";
  h_.input().Rumble(1.0f, 0.5f, 200);
  h_.Step(1);
  EXPECT_EQ(rumbles.count, 1);
  EXPECT_EQ(rumbles.low, 65535);
  EXPECT_EQ(rumbles.high, 32768);
  h_.Step(3);
  EXPECT_GE(rumbles.count, 1);
  const int played = rumbles.count;  // SDL may stop the motors itself when the time is up
  h_.Step(1);
  EXPECT_EQ(rumbles.count, played);
  pad.Detach();
  h_.Step(1);

  VirtualPad still;
  still.Attach(VirtualPad::Gamepad());
  h_.Step(1);
  const int before = LogCount(LogLevel::Info);
  for (int i = 0; i < 3; ++i) {
    h_.input().Rumble(1, 1, 100);
    h_.Step(1);
  }
  EXPECT_EQ(LogCount(LogLevel::Info), before + 1);
}

TEST_F(ControllerTest, StartHoldsThePlayersFirstPauseKeyAndBStaysEscape) {
  OpenWindow();
  KeyMap map = KeyMap::Defaults();
  map.Set(KeyAction::Pause, 0, Key::P);
  h_.input().SetKeyMap(map);
  VirtualPad pad;
  pad.Attach(VirtualPad::Gamepad());
  h_.Step(1);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  h_.Step(1);
  EXPECT_TRUE(h_.input().GetAction(KeyAction::Pause));
  EXPECT_TRUE(h_.input().GetKey(Key::P));
  EXPECT_FALSE(h_.input().GetKey(Key::Escape));
  pad.Button(SDL_CONTROLLER_BUTTON_START, false);
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  h_.Step(1);
  EXPECT_FALSE(h_.input().GetKey(Key::P));
  EXPECT_TRUE(probe_->escapeDown);
  pad.Button(SDL_CONTROLLER_BUTTON_B, false);
  // Back to the defaults while Start is held: P is let go, Escape takes over.
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  h_.Step(1);
  ASSERT_TRUE(h_.input().GetKey(Key::P));
  h_.input().SetKeyMap(KeyMap::Defaults());
  h_.Step(1);
  EXPECT_FALSE(h_.input().GetKey(Key::P));
  EXPECT_TRUE(h_.input().GetKey(Key::Escape));
}

// The GUID SDL gives the plain stick, read by plugging it in once with the joystick layer alone.
std::string PlainStickGuid() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return "";
  const SDL_VirtualJoystickDesc desc = VirtualPad::PlainStick();
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  char text[64] = "";
  if (index >= 0) {
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    SDL_JoystickDetachVirtual(index);
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  return text;
}

TEST_F(ControllerTest, AMappingsFileMakesAPlainStickAControllerAndNamesABadLine) {
  const std::string guid = PlainStickGuid();
  ASSERT_FALSE(guid.empty()) << SDL_GetError();
  const fs::path file = dir_ / "gamecontrollerdb.txt";
  {
    std::ofstream out(file);
    out << "# a comment, then a blank line\n\n"
        << "this line is no mapping\n"
        << guid << ",Tinwing Plain Stick,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\r\n"
        << guid << ",Only elsewhere,a:b1,b:b0,leftx:a1,lefty:a0,platform:Windows,\n";
  }
  const int warnings = LogCount(LogLevel::Warning);
  OpenWindow(file.string());
  EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);
  EXPECT_NE(LastLogProblem().find("gamecontrollerdb.txt line 3"), std::string::npos)
      << LastLogProblem();

  h_.Step(1);
  VirtualPad stick;
  stick.Attach(VirtualPad::PlainStick());
  h_.Step(1);
  stick.Axis(0, 32767);  // leftx in the Linux line (the Windows line would make it lefty)
  stick.Button(0, true);
  h_.Step(1);
  EXPECT_NEAR(Horizontal(), 1.0f, 1e-3f);
  EXPECT_EQ(Vertical(), 0.0f);
  EXPECT_TRUE(probe_->enterDown);
}

TEST_F(ControllerTest, NoMappingsFileIsNoFault) {
  const int warnings = LogCount(LogLevel::Warning);
  OpenWindow((dir_ / "gamecontrollerdb.txt").string());
  h_.Step(1);
  EXPECT_EQ(LogCount(LogLevel::Warning), warnings);
}

}  // namespace
}  // namespace tinwing
