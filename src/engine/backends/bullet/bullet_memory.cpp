#include "engine/backends/bullet/bullet_memory.h"

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "engine/backends/bullet/simulation_access.h"
#include "platform/log.h"

namespace tinwing::physics_detail {
namespace {

// Every block starts with this header, right before what Bullet sees (which keeps Bullet's
// 16-byte alignment): where the block came from, so that it goes back there, and its size class.
struct alignas(16) Header {
  void* base;          // what the heap gave
  uint32_t sizeClass;  // kClasses for blocks that are never kept
  uint32_t heap;       // index in Pool::heaps
};
static_assert(sizeof(Header) == 16);

constexpr std::size_t kStep = 16;
constexpr uint32_t kClasses = kKeptBlockBytes / kStep;  // class i holds (i + 1) * 16 bytes
constexpr std::size_t kMaxKeptPerClass = 64;
constexpr uint32_t kMaxHeaps = 8;

struct Heap {
  void* (*take)(std::size_t) = nullptr;
  void (*give)(void*) = nullptr;
};

// Kept blocks are linked through their first bytes. A spin lock guards the lists: Bullet is used
// from one thread at a time, so it is never held for long, and it costs less than a mutex.
struct Pool {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  void* kept[kClasses] = {};
  std::size_t keptCount[kClasses] = {};
  Heap heaps[kMaxHeaps] = {{&std::malloc, &std::free}};
  uint32_t heapCount = 1;
  std::atomic<uint32_t> current{0};  // the heap new blocks come from

  void Lock() {
    while (busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void Unlock() { busy.clear(std::memory_order_release); }
};

Pool& ThePool() {
  static Pool pool;  // never destroyed: Bullet may give blocks back during static destruction
  return pool;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kInstall = false;
#else
constexpr bool kInstall = true;
#endif

bool InstallOnce() {
  static const bool installed = [] {
    if (kInstall) btAlignedAllocSetCustomAligned(&TakeBulletBlock, &GiveBulletBlock);
    return kInstall;
  }();
  return installed;
}

// Before main: Bullet takes nothing before the first world is built.
[[maybe_unused]] const bool kInstalledEarly = InstallOnce();

}  // namespace

bool BulletMemoryInstalled() { return InstallOnce(); }

void* TakeBulletBlock(std::size_t size, int alignment) {
  Pool& pool = ThePool();
  const std::size_t align = alignment > 16 ? static_cast<std::size_t>(alignment) : 16;
  if (align == 16 && size <= kKeptBlockBytes) {
    const uint32_t c = static_cast<uint32_t>(size == 0 ? 0 : (size - 1) / kStep);
    pool.Lock();
    if (void* block = pool.kept[c]) {
      pool.kept[c] = *static_cast<void**>(block);
      --pool.keptCount[c];
      pool.Unlock();
      return block;
    }
    pool.Unlock();
    const uint32_t h = pool.current.load(std::memory_order_acquire);
    void* base = pool.heaps[h].take(sizeof(Header) + (c + 1) * kStep);
    if (base == nullptr) return nullptr;
    // The heap's blocks are aligned for any type (16 bytes here), so the header fits before.
    auto* header = static_cast<Header*>(base);
    *header = {base, c, h};
    return header + 1;
  }
  const uint32_t h = pool.current.load(std::memory_order_acquire);
  void* base = pool.heaps[h].take(size + sizeof(Header) + align - 1);
  if (base == nullptr) return nullptr;
  const auto at = (reinterpret_cast<std::uintptr_t>(base) + sizeof(Header) + align - 1) & ~(align - 1);
  auto* header = reinterpret_cast<Header*>(at) - 1;
  *header = {base, kClasses, h};
  return header + 1;
}

void GiveBulletBlock(void* block) {
  if (block == nullptr) return;
  Pool& pool = ThePool();
  const Header* header = static_cast<const Header*>(block) - 1;
  if (const uint32_t c = header->sizeClass; c < kClasses) {
    pool.Lock();
    if (pool.keptCount[c] < kMaxKeptPerClass) {
      *static_cast<void**>(block) = pool.kept[c];
      pool.kept[c] = block;
      ++pool.keptCount[c];
      pool.Unlock();
      return;
    }
    pool.Unlock();
  }
  pool.heaps[header->heap].give(header->base);
}

std::size_t KeptBulletBlocks() {
  Pool& pool = ThePool();
  pool.Lock();
  std::size_t n = 0;
  for (std::size_t count : pool.keptCount) n += count;
  pool.Unlock();
  return n;
}

void SetBulletMemory(void* (*take)(std::size_t), void (*give)(void*)) {
  if (!BulletMemoryInstalled()) {
    btAlignedAllocSetCustom(take, give);
    return;
  }
  Pool& pool = ThePool();
  pool.Lock();
  uint32_t h = 0;
  while (h < pool.heapCount && (pool.heaps[h].take != take || pool.heaps[h].give != give)) ++h;
  if (h == pool.heapCount && h < kMaxHeaps) pool.heaps[pool.heapCount++] = {take, give};
  pool.Unlock();
  if (h == kMaxHeaps) {
    LogError("Bullet's memory: more than 8 different heaps set; the heap stays as it was");
    return;
  }
  pool.current.store(h, std::memory_order_release);
}

}  // namespace tinwing::physics_detail
