#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tinwing {
namespace {
std::atomic<int> running{0};
std::atomic<long long> allocations{0};
}  // namespace

AllocationCounter::AllocationCounter() {
  allocations.store(0, std::memory_order_relaxed);
  running.fetch_add(1, std::memory_order_relaxed);
}
AllocationCounter::~AllocationCounter() { running.fetch_sub(1, std::memory_order_relaxed); }
long long AllocationCounter::count() const { return allocations.load(std::memory_order_relaxed); }
void AllocationCounter::Reset() { allocations.store(0, std::memory_order_relaxed); }

}  // namespace tinwing

// The replacement pairs malloc with free on purpose; gcc's pairing check cannot see that they
// match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (tinwing::running.load(std::memory_order_relaxed) > 0)
    tinwing::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
