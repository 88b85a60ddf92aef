#include "platform/block_pool.h"

#include <array>
#include <mutex>
#include <new>

#include "platform/spin_lock.h"

namespace tinwing::block_pool {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;            // blocks up to 1 KiB
constexpr std::size_t kMaxKeptPerClass = 8192;  // beyond this, freed blocks go back to the heap

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  SpinLock lock;  // objects are made on the main thread: almost never contended
  std::array<FreeBlock*, kClasses> free{};
  std::array<std::size_t, kClasses> kept{};
};

Pool& ThePool() {
  // Never destroyed: objects may be deleted from static destructors.
  static Pool* pool = new Pool();
  return *pool;
}

// Size class of `size`, or kClasses when it is too large to pool.
std::size_t ClassOf(std::size_t size) {
  const std::size_t c = (size + kGranule - 1) / kGranule;
  return c == 0 ? 0 : c - 1 < kClasses ? c - 1 : kClasses;
}

}  // namespace

// Under AddressSanitizer every block goes to the heap and back, so a use after removal is still
// reported instead of landing in a recycled block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

void* Take(std::size_t size) {
  if (!kRecycle) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    Pool& p = ThePool();
    std::lock_guard<SpinLock> guard(p.lock);
    if (FreeBlock* b = p.free[c]) {
      p.free[c] = b->next;
      --p.kept[c];
      return b;
    }
    return ::operator new((c + 1) * kGranule);
  }
  return ::operator new(size);
}

void Give(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (!kRecycle) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    Pool& p = ThePool();
    std::lock_guard<SpinLock> guard(p.lock);
    if (p.kept[c] < kMaxKeptPerClass) {
      auto* b = static_cast<FreeBlock*>(block);
      b->next = p.free[c];
      p.free[c] = b;
      ++p.kept[c];
      return;
    }
  }
  ::operator delete(block);
}

}  // namespace tinwing::block_pool
