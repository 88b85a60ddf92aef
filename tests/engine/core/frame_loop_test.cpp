// The frame loop: fixed physics steps, the clock, subsystem hooks at their points, quitting,
// scene switches at the end of a frame, and the engine's start-up errors.
#include <fstream>

#include "engine/backends/headless/headless_application.h"
#include "engine/core/core_fixture.h"
#include "engine/services/desktop_application.h"

namespace tinwing::test {
namespace {

// Drives whole frames through the engine and checks what they leave behind: step counts, clock
// values and the order of entries in a shared log. Component hooks and subsystem hooks both append
// to that log, so one vector comparison proves how the two interleave. Tests empty it after setup,
// run a frame, then take it. Work requested in mid-frame, such as destroying, quitting or
// switching scenes, is expected only after that frame's other hooks. The tests on a scene switch
// write their own content directory, while the start-up tests give Init unusable paths.
struct StepCounter : Component {
  static constexpr const char* kTypeName = "TestStepCounter";
  int steps = 0;
  // Latches: a single step with the wrong delta, or run outside the physics phase, keeps it false
  // for good.
  bool sawFixedDelta = true;
  void OnPhysicsStep() override {
    ++steps;
    const Time& t = world().time();
    sawFixedDelta = sawFixedDelta && t.inPhysicsStep() && t.deltaTime() == t.fixedDeltaTime();
  }
};

TEST_F(CoreTest, PhysicsRunsWholeFixedStepsOfScaledTime) {
  struct Case {
    float dt;
    int frames;
    float timeScale;
    int steps;
  };
  // The count is scaled time divided by 0.02, rounded down: 60 frames of 1/60 s at scale 0.5 give
  // 0.5 s, so 25 steps. A 1 s frame is cut to 0.333 s, which holds 16 steps (0.32 s). Three such
  // frames give exactly 48, so the 0.013 s left over each time must not add up to another step.
  const Case cases[] = {
      {1.0f / 60, 60, 1, 50},                            // 1 s of 0.02 s steps
      {0.02f, 10, 1, 10},                                // one step per frame, no rounding loss
      {1.0f / 60, 60, 0.5f, 25}, {1.0f / 60, 60, 0, 0},  // paused: no step at all
      {1.0f, 1, 1, 16},                                  // at most 0.333 s of steps in one frame
      {1.0f, 3, 1, 48},                                  // and the excess is dropped, not carried
  };
  // Replaces the fixture's 1000 s step, with which none of these cases would reach a single step.
  world().time().SetFixedDeltaTime(0.02f);
  for (const Case& k : cases) {
    StepCounter& c = *graph().NewObject("Counter").Add<StepCounter>();
    world().time().SetTimeScale(k.timeScale);
    // A component gets no physics step before it has started, and a zero-length frame starts it
    // without adding time to the count.
    Frame(0);  // starts it
    for (int i = 0; i < k.frames; ++i) Frame(k.dt);
    EXPECT_EQ(c.steps, k.steps) << "dt " << k.dt << " x" << k.frames << ", scale " << k.timeScale;
    EXPECT_TRUE(c.sawFixedDelta);
    EXPECT_FALSE(world().time().inPhysicsStep());
    // Only marks the object, so the counter must be read before the frame below removes it. The
    // scale goes back to 1 first, since after the paused case that frame would otherwise add no
    // time.
    world().Destroy(c.object());
    world().time().SetTimeScale(1);
    Frame(0.2f);  // flushes, and leaves an accumulator of whole steps only
  }
}

TEST_F(CoreTest, ClockAddsScaledFrameTime) {
  // A reference to the live clock, so each check reads the values left by the latest frame.
  const Time& t = world().time();
  Frame(0.1f);
  world().time().SetTimeScale(0.5f);
  Frame(0.1f);
  EXPECT_EQ(t.frameCount(), 2u);
  EXPECT_FLOAT_EQ(t.deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.1f);
  // 0.1 s at scale 1 plus 0.1 s at scale 0.5 makes 0.15 s of game time, against 0.2 s unscaled.
  EXPECT_NEAR(t.time(), 0.15, 1e-6);
  EXPECT_NEAR(t.unscaledTime(), 0.2, 1e-6);
  // A negative scale is clamped to 0, so game time can stop but not run backwards.
  world().time().SetTimeScale(-3);
  EXPECT_EQ(t.timeScale(), 0);
  Frame(-1);  // a bad frame time counts as none
  EXPECT_NEAR(t.unscaledTime(), 0.2, 1e-6);
}

// Records the subsystem hooks into the same log as the components'.
struct Probe : EngineSubsystem {
  void PollInput() override { HookLog().push_back("sys.input"); }
  void PhysicsStep(float) override { HookLog().push_back("sys.physics"); }
  void PointerEvents() override { HookLog().push_back("sys.pointer"); }
  void LateFrame() override { HookLog().push_back("sys.late"); }
  void Render(float) override { HookLog().push_back("sys.render"); }
  // Called after the objects' own OnDestroy, yet their names must still be readable here.
  void ObjectsRemoved(std::span<SceneObject* const> objects) override {
    for (SceneObject* o : objects) HookLog().push_back("sys.removed " + o->name());
  }
  void SceneUnloading() override { HookLog().push_back("sys.unloading"); }
  void SceneLoaded() override { HookLog().push_back("sys.loaded"); }
};

// The part before the wait runs inside StartRoutine, so the entry appears during the next frame,
// and only once.
Routine OneStep(std::vector<std::string>* log) {
  co_await NextFrame{};
  log->push_back("routine");
}

TEST_F(CoreTest, SubsystemsRunAtTheirPointsOfTheFrame) {
  Probe& probe = engine_.AddSubsystem(std::make_unique<Probe>());
  EXPECT_EQ(world().Subsystem<Probe>(), &probe);
  EXPECT_EQ(engine_.FindSubsystem<Probe>(), &probe);
  world().time().SetFixedDeltaTime(0.02f);
  Recorder& a = Recorded("A");
  a.StartRoutine(OneStep(&HookLog()));
  // Destroying from the GUI hook shows that removal waits for rendering: the disable and destroy
  // entries come after "sys.render".
  a.onGui = [&](Recorder& self) { self.world().Destroy(self.object()); };
  // Drops the create and enable entries, leaving just those of the frame below.
  TakeLog();
  Frame(0.02f);
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"sys.input", "A.start", "A.step", "sys.physics",
                                      "sys.pointer", "A.frame", "routine", "sys.late", "A.gui",
                                      "sys.render", "A.disable", "A.destroy", "sys.removed A"}));
}

TEST_F(CoreTest, QuitRunsQuitHooksOnceAtTheEndOfTheFrame) {
  Recorder& a = Recorded("A");
  // Quit only records the request; the current frame still finishes, which is why "A.quit" must be
  // the last entry.
  a.onFrame = [](Recorder& self) { self.world().app().Quit(); };
  Frame();
  EXPECT_TRUE(engine_.quitRequested());
  std::vector<std::string> log = TakeLog();
  EXPECT_EQ(log.back(), "A.quit");
  // After a quit, shutting down must log nothing at all, so a second run of the hook would show
  // here.
  engine_.Shutdown();
  EXPECT_TRUE(TakeLog().empty()) << "OnQuit runs once";
}

// The link rule itself is tested with the desktop opener; headless, nothing is ever handed over.
TEST(HeadlessApplication, HandsNoLinkOver) {
  struct Case {
    const char* url;
    bool ok;
  };
  // The scheme is matched without regard to case, a host is required, and a space or newline
  // anywhere rejects the link.
  for (Case k : {Case{"https://example.org/game", true}, Case{"HTTP://example.org", true},
                 Case{"http://", false}, Case{"file:///etc/passwd", false},
                 Case{"javascript:alert(1)", false}, Case{"https://example.org/a b", false},
                 Case{"https://x\n--flag", false}, Case{"", false}}) {
    EXPECT_EQ(IsOpenableUrl(k.url), k.ok) << k.url;
    HeadlessApplication app;
    EXPECT_FALSE(app.OpenUrl(k.url)) << "a headless run hands nothing over";
  }
}

// A content directory written by the test: build.json and two scenes.
class SceneSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tinwing-switch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Must come before the writes, because opening an output file does not create its parent
    // directories.
    std::filesystem::create_directories(dir_ + "/content/scenes");
    Write(
        "content/build.json",
        R"({"scenes":[{"name":"First","file":"scenes/first.json"},{"name":"Second","file":"scenes/second.json"}]})");
    Write("content/scenes/first.json",
          R"({"objects":[{"name":"One","components":[{"type":"TestRecorder"}]}]})");
    Write("content/scenes/second.json",
          R"({"objects":[{"name":"Two","components":[{"type":"TestRecorder"}]}]})");
    // Both scenes name this type, and loading a scene with an unregistered type fails.
    engine_.registry().RegisterComponent<Recorder>();
    engine_.AddSubsystem(std::make_unique<Probe>());
    EngineConfig config;
    config.contentDir = dir_ + "/content";
    config.dataDir = dir_ + "/data";
    config.useStore = false;
    std::string error;
    ASSERT_TRUE(engine_.Init(config, error)) << error;
    HookLog().clear();
  }
  void TearDown() override {
    HookLog().clear();
    // With an error code, a failed cleanup does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // engine reads it. Writing to an existing path replaces the file.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(dir_ + "/" + rel) << text;
  }

  Engine engine_;
  std::string dir_;
};

TEST_F(SceneSwitchTest, LoadTakesEffectAtTheEndOfTheFrame) {
  std::string error;
  // Unlike scenes().Load below, this call switches at once, without waiting for a frame.
  ASSERT_TRUE(engine_.LoadScene("First", error)) << error;
  EXPECT_EQ(std::exchange(HookLog(), {}),
            (std::vector<std::string>{"sys.unloading", "One.create", "One.enable", "sys.loaded"}));
  Ref<SceneObject> one(engine_.world().Find("One"));
  engine_.RunFrame(0.01f);
  HookLog().clear();

  engine_.world().scenes().Load("Second");
  EXPECT_TRUE(one) << "nothing changes before the end of the frame";
  engine_.RunFrame(0.01f);
  EXPECT_FALSE(one);
  std::vector<std::string> log = std::exchange(HookLog(), {});
  // The frame's ordinary hooks come first in the log, so only the last seven entries describe the
  // switch. The old scene is fully removed before the first object of the new one is created.
  std::vector<std::string> tail(log.end() - 7, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"sys.unloading", "One.disable", "One.destroy",
                                            "sys.removed One", "Two.create", "Two.enable",
                                            "sys.loaded"}));
  EXPECT_EQ(engine_.world().scenes().activeName(), "Second");
  // Counts from 0 in the order of build.json, where Second is the other entry after First.
  EXPECT_EQ(engine_.world().scenes().activeBuildIndex(), 1);
  engine_.RunFrame(0.01f);
  EXPECT_EQ(HookLog().front(), "sys.input");
  EXPECT_EQ(HookLog()[1], "Two.start");
}

TEST_F(SceneSwitchTest, ContentErrorKeepsTheOldScene) {
  std::string error;
  ASSERT_TRUE(engine_.LoadScene("First", error)) << error;
  // Breaks the scene after Init has succeeded, so the error can only come from loading it.
  Write("content/scenes/second.json",
        R"({"objects":[{"name":"Two","components":[{"type":"NoSuchType"}]}]})");
  EXPECT_FALSE(engine_.LoadScene("Second", error));
  EXPECT_NE(error.find("second.json"), std::string::npos) << error;
  EXPECT_NE(engine_.world().Find("One"), nullptr);
  // One object means that the old scene is intact and no half-built "Two" was left beside it.
  EXPECT_EQ(engine_.world().objectCount(), 1u);
}

TEST(EngineInit, BadDirectoriesGiveAClearMessage) {
  std::string base = (std::filesystem::temp_directory_path() / "tinwing-init-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  std::ofstream(base + "/plain-file") << "x";
  struct Case {
    std::string content, data, mustName;
  };
  // Each case spoils one directory and leaves the other usable, so the message has to name the
  // right one. The first fails because a regular file cannot contain a subdirectory.
  for (const Case& k :
       {Case{TINWING_CONTENT_DIR, base + "/plain-file/sub", base + "/plain-file/sub"},
        Case{base + "/missing-content", base + "/data", base + "/missing-content"}}) {
    Engine engine;
    EngineConfig config;
    config.contentDir = k.content;
    config.dataDir = k.data;
    config.useStore = false;
    std::string error;
    EXPECT_FALSE(engine.Init(config, error));
    EXPECT_NE(error.find(k.mustName), std::string::npos) << error;
  }
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace tinwing::test
