// The SDL input backend, fed with synthetic SDL events through the offscreen video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/install.h"
#include "harness/harness.h"
#include "platform/object.h"
#include "platform/world.h"
#include "support/recording_store.h"

namespace tinwing {
namespace {

// Edges last one frame (the harness clears them after it): record them from inside the frame.
class EdgeProbe : public Component {
 public:
  static constexpr const char* kTypeName = "EdgeProbe";
  void OnFrame() override {
    const Input& in = world().input();
    aDown = in.GetKeyDown(Key::A);
    aUp = in.GetKeyUp(Key::A);
    pointerDown = in.GetPointerButtonDown();
  }
  // Overwritten on every frame, so after a Step of several frames they tell of the last one only.
  bool aDown = false, aUp = false, pointerDown = false;
};

// Puts an SDL window on top of the headless harness. Pushed events wait in SDL's queue until the
// next Step runs a frame, so each test pushes first, steps, and then checks.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when video starts, so this must come before InstallWindow; the
    // final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions o;
    o.width = 200;
    o.height = 100;
    std::string error;
    ASSERT_TRUE(InstallWindow(h_.engine(), o, error)) << error;
  }
  // SDL copies the event into its queue, so callers may change and push the same variable again. A
  // result of 0 means an event filter dropped it, which fails here too.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // This function shares its name with the Key enum, yet Key::A still finds the enum, because a
  // name before :: is looked up among types and namespaces only.
  static void Key(SDL_Scancode s, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s;
    e.key.keysym.sym = SDL_GetKeyFromScancode(s);
    e.key.keysym.mod = mod;
    Push(e);
  }
  Harness h_;
};

TEST_F(SdlInputTest, KeysPointerAndQuit) {
  Input& in = h_.input();
  EdgeProbe* probe = h_.world().CreateObject("Probe").Add<EdgeProbe>();
  Key(SDL_SCANCODE_A, true);
  h_.Step(1);
  EXPECT_TRUE(in.GetKey(Key::A));
  EXPECT_TRUE(probe->aDown);
  // No event is pushed for this frame: the key stays held, but the press edge is gone.
  h_.Step(1);
  EXPECT_TRUE(in.GetKey(Key::A));
  EXPECT_FALSE(probe->aDown);
  // Both events are queued before one Step, so the release and the new press must arrive in the
  // same frame.
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_UP, true);
  h_.Step(1);
  EXPECT_TRUE(probe->aUp);
  EXPECT_TRUE(in.GetKey(Key::Up));
  EXPECT_GT(in.GetAxisRaw("Vertical"), 0.5f);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  click.button.x = 30;
  click.button.y = 40;
  Push(click);
  h_.Step(1);
  EXPECT_TRUE(probe->pointerDown);
  EXPECT_TRUE(in.GetPointerButton());
  EXPECT_EQ(in.pointerPosition(), Vec2(30, 40));

  EXPECT_FALSE(h_.world().app().quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  h_.Step(1);
  EXPECT_TRUE(h_.world().app().quitRequested());
}

TEST_F(SdlInputTest, TiltEmulationRestsAtTheHeldPoseAndLeansWithKeys) {
  Input& in = h_.input();
  // A frame has to run before the resting pose is read. At rest x is 0 and y is -0.4, and the
  // vector keeps length 1, which leaves about 0.92 for the size of z.
  h_.Step(1);
  EXPECT_FALSE(in.hasAccelerometer());
  EXPECT_NEAR(in.acceleration().y, -0.4f, 1e-3f);
  EXPECT_NEAR(in.acceleration().Length(), 1.0f, 1e-3f);
  Key(SDL_SCANCODE_K, true);  // top edge towards the player: climb
  Key(SDL_SCANCODE_L, true);  // right edge down
  // Only loose bounds are checked while leaning; the exact pose is checked again after a full
  // second with the keys released.
  h_.StepSeconds(0.3f);
  EXPECT_LT(in.acceleration().y, -0.6f);
  EXPECT_GT(in.acceleration().x, 0.2f);
  Key(SDL_SCANCODE_K, false);
  Key(SDL_SCANCODE_L, false);
  h_.StepSeconds(1.0f);
  EXPECT_NEAR(in.acceleration().y, -0.4f, 1e-3f);
  EXPECT_NEAR(in.acceleration().x, 0.0f, 1e-3f);
}

TEST_F(SdlInputTest, AltEnterTogglesFullscreenWithoutPressingEnter) {
  Key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  h_.Step(1);
  EXPECT_TRUE(h_.world().screen().fullscreen());
  EXPECT_FALSE(h_.input().GetKeyDown(Key::Enter));
  // The release and the F11 press share a frame. F11 alone must toggle: if the release did so too,
  // the two would cancel and the screen would stay fullscreen.
  Key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  Key(SDL_SCANCODE_F11, true);
  h_.Step(1);
  EXPECT_FALSE(h_.world().screen().fullscreen());
}

// Losing the focus, being minimised and going to the background are safe points for the store.
TEST_F(SdlInputTest, FocusLossAndTheBackgroundAreSafePoints) {
  RecordingStore& store = UseRecordingStore(h_.engine());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  h_.Step(1);
  EXPECT_EQ(store.Count(SafePoint::Background), 1);
  // Gaining the focus is no safe point, so the count stays at 1.
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  h_.Step(1);
  EXPECT_EQ(store.Count(SafePoint::Background), 1);
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(e);
  // Minimising and entering the background fall in the same frame and still count separately,
  // taking the total from 1 to 3.
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  Push(background);
  h_.Step(1);
  EXPECT_EQ(store.Count(SafePoint::Background), 3);
}

}  // namespace
}  // namespace tinwing
