// Routines: the first step runs in the starting call, waits count scaled time, a paused game holds
// them, and removing or deactivating the owner ends them without touching it again.
#include <cmath>

#include "engine/core/core_fixture.h"
#include "engine/core/routine_scheduler.h"

namespace tinwing::test {
namespace {

struct Owner : Component {
  static constexpr const char* kTypeName = "TestOwner";
};

// Sets a flag when the routine's frame is destroyed, however it ends.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

Routine CountFrames(int* steps) {
  for (;;) {
    ++*steps;
    co_await NextFrame{};
  }
}

Routine WaitThenMark(float seconds, const Time* time, uint64_t* resumedAt, bool* destroyed) {
  Guard guard{destroyed};
  co_await WaitSeconds{seconds};
  *resumedAt = time->frameCount();
}

Routine ThreeSteps(std::vector<int>* log) {
  log->push_back(1);
  co_await NextFrame{};
  log->push_back(2);
  co_await WaitSeconds{0.1f};
  log->push_back(3);
}

class RoutineTest : public CoreTest {
 protected:
  Owner& NewOwner(const std::string& name = "Owner") {
    return *graph().NewObject(name).Add<Owner>();
  }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOnePerFrame) {
  Owner& owner = NewOwner();
  std::vector<int> log;
  RoutineHandle h = owner.StartRoutine(ThreeSteps(&log));
  EXPECT_NE(h, 0u);
  EXPECT_EQ(log, (std::vector<int>{1}));
  Frame();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  for (int i = 0; i < 5; ++i) Frame();  // 0.1 s at 60 fps is 6 frames
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  Frame();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(graph().routines().IsRunning(h));
}

TEST_F(RoutineTest, RoutineStartedInAFrameHookResumesNextFrame) {
  Recorder& r = Recorded("R");
  int steps = 0;
  r.onFrame = [&](Recorder& self) {
    if (steps == 0) self.StartRoutine(CountFrames(&steps));
  };
  Frame();
  EXPECT_EQ(steps, 1) << "not resumed again by the same frame's routine pass";
  Frame();
  EXPECT_EQ(steps, 2);
}

// A wait of `wait` seconds started inside a frame resumes after the frames whose scaled time adds
// up to it, never a frame late from float rounding.
TEST_F(RoutineTest, WaitSecondsResumesOnTheRightFrame) {
  struct Case {
    float fps, timeScale, wait;
  };
  const Case cases[] = {{30, 1, 0.5f},    {45, 1, 0.5f},    {50, 1, 0.5f},  {60, 1, 0.5f},
                        {90, 1, 0.5f},    {120, 1, 0.5f},   {144, 1, 0.5f}, {240, 1, 0.5f},
                        {60, 1, 1.5f},    {60, 0.5f, 0.5f}, {60, 2, 0.5f},  {144, 1, 3.0f},
                        {60, 0.25f, 1.0f}};
  for (const Case& k : cases) {
    world().time().SetTimeScale(k.timeScale);
    Recorder& r = Recorded("Waiter");
    uint64_t startedAt = 0, resumedAt = 0;
    bool destroyed = false;
    r.onFrame = [&](Recorder& self) {
      if (startedAt != 0) return;
      startedAt = self.world().time().frameCount();
      self.StartRoutine(WaitThenMark(k.wait, &self.world().time(), &resumedAt, &destroyed));
    };
    for (int i = 0; i < 2000 && resumedAt == 0; ++i) Frame(1.0f / k.fps);
    // Frames needed: the first whole number of scaled frame times that reaches the wait.
    double perFrame = k.timeScale / k.fps;
    auto expected = static_cast<uint64_t>(std::ceil(k.wait / perFrame - 1e-6));
    EXPECT_EQ(resumedAt - startedAt, expected)
        << k.fps << " fps, scale " << k.timeScale << ", wait " << k.wait;
    EXPECT_TRUE(destroyed);
    world().Destroy(r.object());
    Frame(1.0f / k.fps);
  }
}

TEST_F(RoutineTest, PausedGameHoldsWaitsButNotFrameSteps) {
  Owner& owner = NewOwner();
  uint64_t resumedAt = 0;
  bool destroyed = false;
  int steps = 0;
  owner.StartRoutine(WaitThenMark(0.5f, &world().time(), &resumedAt, &destroyed));
  owner.StartRoutine(CountFrames(&steps));
  for (int i = 0; i < 10; ++i) Frame();
  world().time().SetTimeScale(0);
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(resumedAt, 0u);
  EXPECT_EQ(steps, 611) << "a one-frame wait still steps while paused";
  world().time().SetTimeScale(1);
  for (int i = 0; i < 19; ++i) Frame();
  EXPECT_EQ(resumedAt, 0u);
  Frame();  // 10 + 20 frames of running time make the 0.5 s
  EXPECT_NE(resumedAt, 0u);
}

TEST_F(RoutineTest, OwnerRemovalAndDeactivationEndRoutines) {
  struct Case {
    const char* what;
    void (*act)(World&, Owner&);
    bool ends;
  };
  const Case cases[] = {
      {"object destroyed", [](World& w, Owner& o) { w.Destroy(o.object()); }, true},
      {"component destroyed", [](World& w, Owner& o) { w.Destroy(o); }, true},
      {"object deactivated", [](World&, Owner& o) { o.object().SetActive(false); }, true},
      {"parent deactivated",
       [](World&, Owner& o) { o.transform().parent()->object().SetActive(false); }, true},
      // Switching the component off alone leaves its routines running.
      {"component disabled", [](World&, Owner& o) { o.SetEnabled(false); }, false},
  };
  for (const Case& k : cases) {
    SceneObject& parent = graph().NewObject("Parent");
    Owner& owner = *graph().NewObject("Owner", &parent.transform()).Add<Owner>();
    int steps = 0;
    uint64_t resumedAt = 0;
    bool destroyed = false;
    owner.StartRoutine(CountFrames(&steps));
    owner.StartRoutine(WaitThenMark(0.05f, &world().time(), &resumedAt, &destroyed));
    Frame();
    k.act(world(), owner);
    for (int i = 0; i < 10; ++i) Frame();
    if (k.ends) {
      EXPECT_EQ(steps, 2) << k.what;
      EXPECT_EQ(resumedAt, 0u) << k.what;
      EXPECT_TRUE(destroyed) << k.what << ": the routine's frame is freed";
      EXPECT_EQ(graph().routines().activeCount(), 0u) << k.what;
    } else {
      EXPECT_EQ(steps, 12) << k.what;
      EXPECT_NE(resumedAt, 0u) << k.what;
    }
    world().Destroy(parent);
    Frame();
  }
}

Routine SwitchOwnOff(Owner* owner, int* steps) {
  ++*steps;
  co_await NextFrame{};
  ++*steps;
  owner->object().SetActive(false);  // stops this very routine; it ends at its next wait
  co_await NextFrame{};
  ++*steps;
}

TEST_F(RoutineTest, StopFromInsideAndByHandle) {
  Owner& owner = NewOwner();
  int steps = 0;
  owner.StartRoutine(SwitchOwnOff(&owner, &steps));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(graph().routines().activeCount(), 0u);

  owner.object().SetActive(true);
  int counted = 0;
  RoutineHandle h = owner.StartRoutine(CountFrames(&counted));
  Frame();
  owner.StopRoutine(h);
  Frame();
  EXPECT_EQ(counted, 2);

  // An inactive owner cannot start one: it would be stopped at once.
  owner.object().SetActive(false);
  int never = 0;
  EXPECT_EQ(owner.StartRoutine(CountFrames(&never)), 0u);
  EXPECT_EQ(never, 0);
}

}  // namespace
}  // namespace tinwing::test
