// A frame of a settled scene allocates nothing: hook lists, routine bookkeeping, the destroy
// queues and the physics accumulator all reuse what earlier frames grew.
#include <atomic>
#include <cstdlib>
#include <new>

#include "core_fixture.h"

// The replacement pair below is malloc/free on purpose; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  allocations = 0;
  counting = true;
  for (int i = 0; i < 300; ++i) Frame();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_GT(ticks, 10 * 50);
}

}  // namespace
}  // namespace tinwing::test
