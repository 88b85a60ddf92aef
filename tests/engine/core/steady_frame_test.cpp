// A frame of a settled scene allocates nothing: hook lists, routine bookkeeping, the destroy
// queues and the physics accumulator all reuse what earlier frames grew.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core_fixture.h"
#include "support/allocation_counter.h"

namespace tinwing::test {
namespace {

struct Spinner : Component {
  static constexpr const char* kTypeName = "TestSpinner";
  float angle = 0;
  void OnFrame() override { angle += world().time().deltaTime(); }
  void OnPhysicsStep() override { angle -= 0.001f; }
};

Routine Tick(int* n) {
  for (;;) {
    ++*n;
    co_await WaitSeconds{0.05f};
  }
}

TEST_F(CoreTest, SettledFramesDoNotAllocate) {
  world().time().SetFixedDeltaTime(0.02f);
  int ticks = 0;
  for (int i = 0; i < 200; ++i) {
    SceneObject& o = graph().NewObject("Thing");
    o.Add<Spinner>();
    o.Add<Spinner>();
    if (i % 20 == 0) o.Get<Spinner>()->StartRoutine(Tick(&ticks));
    if (i % 50 == 0) world().Destroy(o, 100.0f);  // pending delayed destroys are counted down
  }
  for (int i = 0; i < 10; ++i) Frame();
  long long allocations = 0;
  {
    AllocationCounter counter;
    for (int i = 0; i < 300; ++i) Frame();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(ticks, 10 * 50);
}

// The proofs above count the frame's thread only: a helper thread that allocates meanwhile (a
// store's writer finishing its disk work late on a loaded machine) is not the frame's work.
TEST(AllocationCounter, CountsOnlyTheThreadThatMadeIt) {
  std::atomic<int> step{0};
  std::vector<std::string> theirs;
  std::thread helper([&] {
    while (step.load() != 1) std::this_thread::yield();
    theirs.emplace_back(100, 'x');
    step.store(2);
  });
  std::vector<std::string> ours;
  long long whileHelperAllocated = -1;
  {
    AllocationCounter counter;
    step.store(1);
    while (step.load() != 2) std::this_thread::yield();
    whileHelperAllocated = counter.count();
    ours.emplace_back(100, 'y');
    EXPECT_GT(counter.count(), whileHelperAllocated);
  }
  helper.join();
  EXPECT_EQ(whileHelperAllocated, 0);
  EXPECT_EQ(theirs.size() + ours.size(), 2u);
}

}  // namespace
}  // namespace tinwing::test
