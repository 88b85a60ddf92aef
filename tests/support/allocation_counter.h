// Counts heap allocations made through operator new, for tests and benchmarks that prove a hot
// path allocates nothing. Linking this library replaces the global operator new / delete of the
// whole program with a malloc-based pair that counts while a counter is running.
//
// A counter counts the allocations of the thread that made it, and is read on that thread. The
// engine's helper threads (the store's writer, the data-file writer, a scene reader, the audio
// stream) allocate at their own pace, after disk work whose length depends on the machine's
// load; counted with the frame, they would make a steady frame's figure depend on timing.
//
//   AllocationCounter counter;        // starts counting
//   RunSteadyFrames();
//   EXPECT_EQ(counter.count(), 0);
#pragma once

namespace tinwing {

class AllocationCounter {
 public:
  AllocationCounter();   // starts counting from 0
  ~AllocationCounter();  // stops counting
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since construction or the last Reset.
  long long count() const;
  void Reset();
};

}  // namespace tinwing
