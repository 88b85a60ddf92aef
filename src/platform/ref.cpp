// The handle table: one generation counter per slot. A slot's generation changes when its target
// is released, so every handle issued before turns false. Pages are allocated once and never move,
// so the existence test reads the table without a lock; acquiring and releasing slots take one.
#include "platform/ref.h"

#include "platform/block_pool.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/spin_lock.h"

namespace tinwing {
namespace {

constexpr uint32_t kPageBits = 12;
constexpr uint32_t kPageSize = 1u << kPageBits;
constexpr uint32_t kMaxPages = 1u << 12;  // 16.7 million live targets at most

struct Page {
  std::array<std::atomic<uint32_t>, kPageSize> generation{};
};

struct Table {
  std::array<std::atomic<Page*>, kMaxPages> pages{};
  SpinLock lock;
  std::vector<uint32_t> freeSlots;
  uint32_t nextSlot = 1;  // slot 0 is never issued: a default handle is dead
  // Live targets are those holding a slot, less those holding a retired one, plus the live ones
  // that have no slot yet; the per-thread counts below carry the last two. This count changes
  // only under the lock, which already orders it: a plain integer, where an atomic add would
  // cost every acquire and release a second locked instruction.
  uint32_t holding = 0;
  // Retirements are counted per thread (see AddRetired), without the lock: recycled objects
  // retire and renew their slots several times per spawned copy. What threads that ended had
  // counted stays here.
  std::vector<struct RetiredCount*> retiredCounts;
  int64_t retiredBase = 0;
};

// Built before any code runs (constant initialisation) and never destroyed: handles may be made
// and tested from static constructors and destructors. Reached without a guard, which a
// function-local static would test on every call.
union TableStorage {
  Table table;
  constexpr TableStorage() : table() {}
  ~TableStorage() {}
};
constinit TableStorage tableStorage;

Table& TheTable() { return tableStorage.table; }

// One thread's count of slots it retired less those it renewed or gave back. Only its thread
// writes it (a load and a store, no locked instruction); LiveCount reads every thread's. A plain
// constant-initialised thread_local, so that counting needs no initialisation check; the
// registration below runs once per thread, on its first count.
constinit thread_local std::atomic<int64_t> retiredHere{0};
constinit thread_local bool retiredHereListed = false;

struct RetiredCount {
  std::atomic<int64_t>* count;
  explicit RetiredCount(std::atomic<int64_t>* c) : count(c) {
    Table& t = TheTable();
    std::lock_guard<SpinLock> guard(t.lock);
    t.retiredCounts.push_back(this);
  }
  ~RetiredCount() {
    Table& t = TheTable();
    std::lock_guard<SpinLock> guard(t.lock);
    t.retiredBase += count->load(std::memory_order_relaxed);
    std::erase(t.retiredCounts, this);
  }
};

[[gnu::noinline]] void ListRetiredHere() {
  thread_local RetiredCount listing(&retiredHere);
  retiredHereListed = true;
}

// Adds to this thread's count (never call it under the table's lock: the first call registers).
inline void AddRetired(int64_t delta) {
  if (!retiredHereListed) [[unlikely]]
    ListRetiredHere();
  retiredHere.store(retiredHere.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

std::atomic<uint32_t>& GenerationAt(Table& t, uint32_t slot) {
  return t.pages[slot >> kPageBits]
      .load(std::memory_order_acquire)
      ->generation[slot & (kPageSize - 1)];
}

void Acquire(uint32_t& slot, uint32_t& generation) {
  Table& t = TheTable();
  std::lock_guard<SpinLock> guard(t.lock);
  if (!t.freeSlots.empty()) {
    slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot = t.nextSlot++;
    uint32_t page = slot >> kPageBits;
    if (page >= kMaxPages) {
      std::fprintf(stderr, "tinwing: handle table exhausted\n");
      std::abort();
    }
    if (t.pages[page].load(std::memory_order_relaxed) == nullptr)
      t.pages[page].store(new Page(), std::memory_order_release);
  }
  std::atomic<uint32_t>& g = GenerationAt(t, slot);
  // Generations of a live target are odd, so a zeroed or released slot never matches.
  uint32_t next = g.load(std::memory_order_relaxed) + 1;
  if ((next & 1u) == 0) ++next;
  g.store(next, std::memory_order_release);
  generation = next;
  ++t.holding;
}

void Release(uint32_t slot) {
  Table& t = TheTable();
  std::lock_guard<SpinLock> guard(t.lock);
  std::atomic<uint32_t>& g = GenerationAt(t, slot);
  g.store(g.load(std::memory_order_relaxed) + 1, std::memory_order_release);  // now even: dead
  t.freeSlots.push_back(slot);
  --t.holding;
}

// A retired slot (dead, still held by its target) goes back to the table.
void ReleaseRetired(uint32_t slot) {
  AddRetired(-1);
  Table& t = TheTable();
  std::lock_guard<SpinLock> guard(t.lock);
  t.freeSlots.push_back(slot);
  --t.holding;
}

// Only the target holding the slot writes its generation: no lock is needed.
void SetGeneration(uint32_t slot, uint32_t generation) {
  GenerationAt(TheTable(), slot).store(generation, std::memory_order_release);
}

bool Retired(uint32_t slot, uint32_t generation) { return slot != 0 && (generation & 1u) == 0; }

}  // namespace

void* Handled::operator new(std::size_t size) { return block_pool::Take(size); }

void Handled::operator delete(void* p, std::size_t size) noexcept { block_pool::Give(p, size); }

namespace {
// The slot HandOverSlot left for the next target built on this thread (slot 0: none).
constinit thread_local Handled::KeptSlot handedOver{};
}  // namespace

// Slotless targets count as live through the per-thread counts: a live one adds -1 to its
// thread's retirements, as if it held a slot the table counts.
Handled::Handled() {
  if (handedOver.slot != 0) {
    slot_ = handedOver.slot;
    generation_ = handedOver.generation;
    handedOver = {};
    AcquireHandle();
  } else {
    AddRetired(-1);
  }
}

void Handled::TakeSlot() const {
  Acquire(slot_, generation_);
  AddRetired(1);  // counted by the table from now on
}

Handled::KeptSlot Handled::TakeRetiredSlot() {
  RetireHandle();
  const KeptSlot kept{slot_, generation_};
  slot_ = 0;
  generation_ = 0;
  return kept;
}

void Handled::HandOverSlot(KeptSlot kept) { handedOver = kept; }

void Handled::ReleaseKeptSlot(KeptSlot kept) {
  if (kept.slot != 0) ReleaseRetired(kept.slot);
}

Handled::Handled(const Handled&) : Handled() {}

Handled::~Handled() {
  if (slot_ == 0) {
    if ((generation_ & 1u) != 0) AddRetired(1);
  } else if (Retired(slot_, generation_)) {
    ReleaseRetired(slot_);
  } else {
    Release(slot_);
  }
}

bool Handled::handleAlive() const {
  if (slot_ == 0) return (generation_ & 1u) != 0;
  return handles::Alive(slot_, generation_);
}

void Handled::AcquireHandle() {
  if (slot_ == 0) {
    if ((generation_ & 1u) == 0) {
      generation_ = 1;  // live again; no handle was ever issued to what it was
      AddRetired(-1);
    }
  } else if (Retired(slot_, generation_)) {
    SetGeneration(slot_, ++generation_);  // odd again: live
    AddRetired(-1);
  }
}

void Handled::RetireHandle() {
  if (slot_ == 0) {
    if ((generation_ & 1u) != 0) {
      generation_ = 2;  // dead: a handle made from now on is false
      AddRetired(1);
    }
    return;
  }
  if (Retired(slot_, generation_)) return;
  SetGeneration(slot_, ++generation_);  // even: every handle issued so far is dead
  AddRetired(1);
}

void Handled::ReleaseHandle() {
  if (slot_ == 0) {
    if ((generation_ & 1u) != 0) AddRetired(1);
  } else if (Retired(slot_, generation_)) {
    ReleaseRetired(slot_);
  } else {
    Release(slot_);
  }
  slot_ = 0;
  generation_ = 0;
}

namespace handles {

bool Alive(uint32_t slot, uint32_t generation) {
  // Live generations are odd; an even one belongs to a retired target.
  if (slot == 0 || (generation & 1u) == 0 || (slot >> kPageBits) >= kMaxPages) return false;
  Table& t = TheTable();
  Page* page = t.pages[slot >> kPageBits].load(std::memory_order_acquire);
  if (page == nullptr) return false;
  return page->generation[slot & (kPageSize - 1)].load(std::memory_order_acquire) == generation;
}

uint32_t LiveCount() {
  Table& t = TheTable();
  std::lock_guard<SpinLock> guard(t.lock);
  int64_t retired = t.retiredBase;
  for (const RetiredCount* c : t.retiredCounts)
    retired += c->count->load(std::memory_order_relaxed);
  return static_cast<uint32_t>(static_cast<int64_t>(t.holding) - retired);
}

}  // namespace handles
}  // namespace tinwing
