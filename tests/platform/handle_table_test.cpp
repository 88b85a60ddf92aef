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

}  // namespace
}  // namespace tinwing
