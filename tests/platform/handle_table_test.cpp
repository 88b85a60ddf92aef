// The count of live handle targets: targets whose slots are retired (kept for reuse) do not
// count, whichever thread retired, renewed or gave back the slot, and whether that thread still
// runs.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ref.h"

namespace tinwing {
namespace {

struct Target : Handled {};

TEST(HandleTable, LiveCountFollowsRetirementsOnEveryThread) {
  const uint32_t before = handles::LiveCount();
  {
    Target a, b;
    EXPECT_EQ(handles::LiveCount(), before + 2);
    std::thread([&] { a.RetireHandle(); }).join();  // on a thread that has ended since
    EXPECT_FALSE(a.handleAlive());
    EXPECT_EQ(handles::LiveCount(), before + 1);
    b.RetireHandle();
    EXPECT_EQ(handles::LiveCount(), before);
    a.AcquireHandle();  // renewed here, retired there
    EXPECT_TRUE(a.handleAlive());
    EXPECT_EQ(handles::LiveCount(), before + 1);
    std::thread([&] { b.ReleaseHandle(); }).join();  // a retired slot given back elsewhere
    EXPECT_EQ(handles::LiveCount(), before + 1);
  }
  EXPECT_EQ(handles::LiveCount(), before);
}

// A target takes its slot only when the first handle to it is made; until then it is alive and
// counted all the same, and a handle made after its retirement, or to a target renewed since, is
// false.
TEST(HandleTable, ASlotIsTakenWithTheFirstHandle) {
  const uint32_t before = handles::LiveCount();
  Target t;
  EXPECT_TRUE(t.handleAlive());
  EXPECT_EQ(handles::LiveCount(), before + 1);
  t.RetireHandle();  // no handle was ever made: nothing to kill but the target itself
  EXPECT_FALSE(t.handleAlive());
  EXPECT_EQ(handles::LiveCount(), before);
  Ref<Target> late(t);
  EXPECT_FALSE(late) << "a handle to a retired target";
  t.AcquireHandle();
  EXPECT_TRUE(t.handleAlive());
  EXPECT_FALSE(late) << "a handle made while retired stays false once renewed";
  Ref<Target> live(t);
  EXPECT_TRUE(live);
  EXPECT_EQ(handles::LiveCount(), before + 1);
  t.RetireHandle();
  EXPECT_FALSE(live);
  t.AcquireHandle();
  EXPECT_FALSE(live) << "a renewed slot kills the handles issued before";
  EXPECT_TRUE(Ref<Target>(t));
  t.ReleaseHandle();
  EXPECT_FALSE(t.handleAlive());
  EXPECT_EQ(handles::LiveCount(), before);
}

}  // namespace
}  // namespace tinwing
