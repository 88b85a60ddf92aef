// A lock for a few instructions of work that is almost never contended (the handle table, the
// block pool): taking it free is one atomic exchange, where a mutex costs a lock and an unlock
// call. A waiter yields its time slice rather than burning it.
#pragma once

#include <atomic>
#include <thread>

namespace tinwing {

class SpinLock {
 public:
  void lock() noexcept {
    while (flag_.exchange(true, std::memory_order_acquire))
      while (flag_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() noexcept { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

}  // namespace tinwing
