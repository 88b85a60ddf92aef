#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace tinwing {
namespace {
// Per thread, so that a counter sees only the work of the thread that made it. Plain integers
// with constant initialisation: reading them in operator new needs no initialiser call and
// allocates nothing.
constinit thread_local int running = 0;
constinit thread_local long long allocations = 0;
}  // namespace

AllocationCounter::AllocationCounter() {
  allocations = 0;
  ++running;
}
AllocationCounter::~AllocationCounter() { --running; }
long long AllocationCounter::count() const { return allocations; }
void AllocationCounter::Reset() { allocations = 0; }

}  // namespace tinwing

// The replacement pairs malloc with free on purpose; gcc's pairing check cannot see that they
// match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (tinwing::running > 0) ++tinwing::allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
