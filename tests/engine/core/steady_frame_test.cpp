// A frame of a settled scene allocates nothing: hook lists, routine bookkeeping, the destroy
// queues and the physics accumulator all reuse what earlier frames grew.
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

}  // namespace
}  // namespace tinwing::test
