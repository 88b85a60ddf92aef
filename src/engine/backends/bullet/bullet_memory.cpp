#include "engine/backends/bullet/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/block_pool.h"

namespace tinwing::physics_detail {
namespace {

// Bullet gives back a pointer without its size: each block starts with a header that says which
// block of which size holds it.
struct Header {
  void* block;
  std::size_t size;
};
constexpr std::size_t kHeader = 16;  // keeps the pool's 16-byte alignment for what follows
static_assert(sizeof(Header) <= kHeader);

void* Take(std::size_t size, int alignment) {
  const std::size_t align =
      alignment > static_cast<int>(kHeader) ? static_cast<std::size_t>(alignment) : kHeader;
  // Room for the header and, when Bullet asks for more than 16 bytes of alignment, for moving
  // the start up to it.
  const std::size_t total = size + kHeader + (align - kHeader);
  void* block = block_pool::Take(total);
  auto start = reinterpret_cast<std::uintptr_t>(block) + kHeader;
  start = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  auto* header = reinterpret_cast<Header*>(start - kHeader);
  header->block = block;
  header->size = total;
  return reinterpret_cast<void*>(start);
}

void* TakeAligned(std::size_t size, int alignment) { return Take(size, alignment); }
void* TakeUnaligned(std::size_t size) { return Take(size, static_cast<int>(kHeader)); }

void Give(void* p) {
  if (p == nullptr) return;
  const auto* header =
      reinterpret_cast<const Header*>(reinterpret_cast<std::uintptr_t>(p) - kHeader);
  block_pool::Give(header->block, header->size);
}

}  // namespace

// Under AddressSanitizer Bullet keeps its own allocator: the pool recycles nothing there, and
// Bullet's blocks stay plain heap blocks that the sanitizer watches one by one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUsePool = false;
#else
constexpr bool kUsePool = true;
#endif

void UseBlockPoolForBullet() {
  if constexpr (!kUsePool) return;
  static std::once_flag once;
  std::call_once(once, [] {
    btAlignedAllocSetCustomAligned(TakeAligned, Give);
    btAlignedAllocSetCustom(TakeUnaligned, Give);
  });
}

}  // namespace tinwing::physics_detail
