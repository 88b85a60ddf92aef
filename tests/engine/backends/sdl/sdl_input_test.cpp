// The SDL input backend, fed with synthetic SDL events through the offscreen video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/install.h"
#include "harness/harness.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "support/recording_store.h"

namespace tinwing {
namespace {

// Edges last one frame (the harness clears them after it): record them from inside the frame.
class EdgeProbe : public Component {
 public:
  static constexpr const char* kTypeName = "EdgeProbe";
  // Each frame overwrites the samples, so after a step they describe only the last frame run. A
  // test looking for an edge therefore steps exactly one frame before reading them.
  void OnFrame() override {
    const Input& in = world().input();
    aDown = in.GetKeyDown(Key::A);
    aUp = in.GetKeyUp(Key::A);
    pointerDown = in.GetPointerButtonDown();
    focusLost = in.focusLost();
  }
  bool aDown = false, aUp = false, pointerDown = false, focusLost = false;
};

// Every test gets its own engine and a 200 by 100 window, opened before the test body runs. Pushed
// events wait in SDL's queue until the next step handles them.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window is installed, because SDL picks its video driver when the video
    // subsystem starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions o;
    o.width = 200;
    o.height = 100;
    std::string error;
    ASSERT_TRUE(InstallWindow(h_.engine(), o, error)) << error;
  }
  // The event is taken by value since SDL_PushEvent wants a non-const pointer. It returns 1 when
  // queued, 0 when filtered out and a negative number on error. A failed assertion leaves only
  // this helper, not the calling test.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // This function shares its name with the key enum, yet Key::A still works in the tests: name
  // lookup before :: ignores functions.
  static void Key(SDL_Scancode s, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s;
    e.key.keysym.sym = SDL_GetKeyFromScancode(s);
    // The modifier travels inside the event itself, so a test can send Alt+Enter without pressing
    // an Alt key first.
    e.key.keysym.mod = mod;
    Push(e);
  }
  // A canvas with one element at its lower-right corner, to read where the layout puts it.
  RectPlacement& CornerElement() {
    SceneObject& root = h_.world().CreateObject("Canvas");
    Canvas* canvas = root.Add<Canvas>();
    // Equal to the fixture's window size, so the canvas starts at scale 1 and the element's 20 by
    // 10 units are 20 by 10 pixels.
    canvas->referenceResolution = {200, 100};
    SceneObject& o = h_.world().CreateObject("Corner");
    o.transform().SetParent(&canvas->transform(), false);
    RectPlacement* p = o.Add<RectPlacement>();
    // With anchors and pivot all at (1, 1), the element's right and bottom edges stay on the
    // canvas edges at any size. x + width must then equal the screen width.
    p->anchorMin = p->anchorMax = p->pivot = {1, 1};
    p->size = {20, 10};
    return *p;
  }
  Harness h_;
};

// The window's drawable size reaches the Screen service and the UI layout through the resize
// event, whether the window is resized by the player or by a fullscreen switch.
TEST_F(SdlInputTest, AResizeLaysTheUiOutForTheNewDrawableSize) {
  RectPlacement& corner = CornerElement();
  h_.Step(1);
  EXPECT_EQ(h_.world().screen().width(), 200);
  EXPECT_FLOAT_EQ(corner.pixelRect().x + corner.pixelRect().width, 200);
  // The window comes from the GL context current on this thread, so the test needs no handle from
  // the backend.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 640, 360);
  h_.Step(1);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  EXPECT_EQ(h_.world().screen().width(), dw);
  EXPECT_EQ(h_.world().screen().height(), dh);
  // Pins one drawable pixel to one window unit here, which the literal 640 and 360 below rely on.
  EXPECT_EQ(dw, 640);
  const UiRect r = corner.pixelRect();
  EXPECT_FLOAT_EQ(r.x + r.width, 640);
  EXPECT_FLOAT_EQ(r.y + r.height, 360);
  // The new size tells the two scales apart: by height the width is 20 * 3.6 = 72, by width it
  // would be 20 * 640 / 200 = 64.
  EXPECT_FLOAT_EQ(r.width, 20 * 3.6f);  // the canvas scales by height: 360 / 100
}

TEST_F(SdlInputTest, F11TwiceGoesFullscreenAndBackToTheWindowSize) {
  RectPlacement& corner = CornerElement();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_Rect desktop{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &desktop), 0);
  // If the desktop were as wide as the window, the width checks could not tell fullscreen from
  // windowed.
  ASSERT_NE(desktop.w, 200);
  // Press and release are queued together and must toggle once. If the release toggled too, the
  // pair would cancel out.
  Key(SDL_SCANCODE_F11, true);
  Key(SDL_SCANCODE_F11, false);
  h_.Step(2);
  EXPECT_TRUE(h_.world().screen().fullscreen());
  EXPECT_EQ(h_.world().screen().width(), desktop.w);
  EXPECT_EQ(h_.world().screen().height(), desktop.h);
  EXPECT_FLOAT_EQ(corner.pixelRect().x + corner.pixelRect().width, desktop.w);
  Key(SDL_SCANCODE_F11, true);
  Key(SDL_SCANCODE_F11, false);
  h_.Step(2);
  EXPECT_FALSE(h_.world().screen().fullscreen());
  EXPECT_EQ(h_.world().screen().width(), 200);
  EXPECT_EQ(h_.world().screen().height(), 100);
  EXPECT_FLOAT_EQ(corner.pixelRect().x + corner.pixelRect().width, 200);
}

// Does not use the fixture, whose set-up would already have opened a 200 by 100 window.
TEST(SdlWindowFullscreen, AGameStartedFullscreenLeavesItForTheSizeAskedFor) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Harness h;
  WindowOptions o;
  o.width = 300;
  o.height = 200;
  o.fullscreen = true;
  std::string error;
  ASSERT_TRUE(InstallWindow(h.engine(), o, error)) << error;
  h.Step(1);
  EXPECT_TRUE(h.world().screen().fullscreen());
  // The window opens at another width than the one asked for, so 300 by 200 has to be remembered
  // until fullscreen ends.
  EXPECT_NE(h.world().screen().width(), 300);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  // Only the scancode is filled in and the key symbol stays zero, so the toggle has to work from
  // the scancode.
  e.key.keysym.scancode = SDL_SCANCODE_F11;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  h.Step(2);
  EXPECT_FALSE(h.world().screen().fullscreen());
  EXPECT_EQ(h.world().screen().width(), 300);
  EXPECT_EQ(h.world().screen().height(), 200);
}

TEST_F(SdlInputTest, TheScreenSaverIsHeldOffOnlyWhileTheSleepTimeOutSaysNever) {
  Screen& screen = h_.world().screen();
  h_.Step(1);
  // SDL turns the screen saver off by default when video starts, so this shows that it has been
  // turned back on.
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  screen.SetSleepTimeout(kSleepNever);
  h_.Step(1);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  screen.SetSleepTimeout(kSleepSystemSetting);
  h_.Step(1);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  // Holds the saver off again first; otherwise it would already be enabled and the last check
  // would prove nothing about the 30.
  screen.SetSleepTimeout(kSleepNever);
  h_.Step(1);
  screen.SetSleepTimeout(30);  // a time of its own: the desktop's setting decides
  h_.Step(1);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(SdlInputTest, KeysPointerAndQuit) {
  Input& in = h_.input();
  EdgeProbe* probe = h_.world().CreateObject("Probe").Add<EdgeProbe>();
  Key(SDL_SCANCODE_A, true);
  h_.Step(1);
  EXPECT_TRUE(in.GetKey(Key::A));
  EXPECT_TRUE(probe->aDown);
  h_.Step(1);
  EXPECT_TRUE(in.GetKey(Key::A));
  EXPECT_FALSE(probe->aDown);
  // One key's release and another's press share a frame, and both must register in it.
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
  // Pointer coordinates keep SDL's downward y: flipped in the 100-pixel-high window, 40 would have
  // become 60.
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
  h_.Step(1);
  EXPECT_FALSE(in.hasAccelerometer());
  // The emulated vector has length 1, so y = -0.4 with x = 0 leaves about 0.92 for the size of z.
  EXPECT_NEAR(in.acceleration().y, -0.4f, 1e-3f);
  EXPECT_NEAR(in.acceleration().Length(), 1.0f, 1e-3f);
  Key(SDL_SCANCODE_K, true);  // top edge towards the player: climb
  Key(SDL_SCANCODE_L, true);  // right edge down
  h_.StepSeconds(0.3f);
  // Only bounds are checked while the keys are held; the exact resting pose is checked a full
  // second after their release.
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
  Key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  // F11 must leave the fullscreen that Alt+Enter entered, so both shortcuts have to act on one
  // shared state.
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
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  h_.Step(1);
  EXPECT_EQ(store.Count(SafePoint::Background), 1);
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(e);
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  Push(background);
  h_.Step(1);
  // Two events handled in one frame count separately: 1 from the focus loss plus 2 here.
  EXPECT_EQ(store.Count(SafePoint::Background), 3);
}

// Every way of looking away reaches the game as the input's focus-lost edge, for that frame only;
// getting the focus back or a resize is not looking away.
TEST_F(SdlInputTest, LookingAwayIsAnEdgeOfItsFrame) {
  EdgeProbe* probe = h_.world().CreateObject("Probe").Add<EdgeProbe>();
  auto window = [](SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
  };
  auto app = [](SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  struct Case {
    const char* what;
    SDL_Event event;
    bool lost;
  } cases[] = {
      {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), true},
      {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), true},
      {"hidden", window(SDL_WINDOWEVENT_HIDDEN), true},
      {"will enter the background", app(SDL_APP_WILLENTERBACKGROUND), true},
      {"did enter the background", app(SDL_APP_DIDENTERBACKGROUND), true},
      {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), false},
      {"restored", window(SDL_WINDOWEVENT_RESTORED), false},
  };
  for (const Case& c : cases) {
    Push(c.event);
    h_.Step(1);
    EXPECT_EQ(probe->focusLost, c.lost) << c.what;
    // No event is pushed before this frame, so an edge still set here would have outlived its own
    // frame.
    h_.Step(1);
    EXPECT_FALSE(probe->focusLost) << c.what << ", a frame later";
    // Ends each case as a restored window, so that a state left by one row cannot hide the edge
    // expected from the next.
    Push(window(SDL_WINDOWEVENT_RESTORED));
    h_.Step(1);
  }
}

}  // namespace
}  // namespace tinwing
