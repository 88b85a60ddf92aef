/*
 * A hash table of collider pairs, split into slots that hold indices and a pool that holds the
 * pairs. Lookups order the two addresses, then Probe finds the slot; erased pairs leave a marker
 * in their slot and their pool index goes to a free list. Rehash rebuilds the slots from the pool
 * without moving any pair.
 */
#include "engine/backends/bullet/contact_pairs.h"

#include <cassert>
#include <utility>

namespace tinwing::physics_detail {

namespace {
constexpr std::size_t kInitialCapacity = 512;  // slots; pairs up to half of it without growing
}

ContactPairs::ContactPairs() {
  slots_.assign(kInitialCapacity, kEmpty);
  spare_.assign(kInitialCapacity, kEmpty);
  pool_.reserve(kInitialCapacity / 2);
  free_.reserve(kInitialCapacity / 2);
}

uint64_t ContactPairs::Hash(const Collider* a, const Collider* b) {
  uint64_t x = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull;
  x ^= reinterpret_cast<uintptr_t>(b) + 0x7F4A7C159E3779B9ull + (x << 6) + (x >> 2);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return x;
}

// Returns the pair's slot or, if absent, the one to insert into, preferring the first deleted slot
// passed. It ends only because FindOrInsert keeps at least half the slots empty.
int32_t* ContactPairs::Probe(const Collider* a, const Collider* b) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(a, b) & mask;
  int32_t* firstDeleted = nullptr;
  for (;;) {
    int32_t& s = slots_[i];
    if (s == kEmpty) return firstDeleted ? firstDeleted : &s;
    if (s == kDeleted) {
      if (!firstDeleted) firstDeleted = &s;
    } else if (pool_[s].a == a && pool_[s].b == b) {
      return &s;
    }
    i = (i + 1) & mask;
  }
}

ContactPair* ContactPairs::Find(const Collider* a, const Collider* b) {
  if (b < a) std::swap(a, b);
  int32_t* s = Probe(a, b);
  return *s >= 0 ? &pool_[*s] : nullptr;
}

ContactPair& ContactPairs::FindOrInsert(const Collider* a, const Collider* b, bool& created) {
  if (b < a) std::swap(a, b);
  int32_t* s = Probe(a, b);
  if (*s >= 0) {
    created = false;
    return pool_[*s];
  }
  // Deleted slots count as load because they lengthen probes too. With 512 slots the 257th entry
  // triggers a rehash: 256 live pairs double the table, while 100 live and 156 deleted keep its
  // size and just clear the markers.
  if ((count_ + deleted_ + 1) * 2 > slots_.size()) {
    Rehash(count_ * 4 > slots_.size() ? slots_.size() * 2 : slots_.size());
    // The rehash replaced the slots, so the earlier pointer is stale.
    s = Probe(a, b);
  }
  if (*s == kDeleted) --deleted_;
  int32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<int32_t>(pool_.size());
    pool_.emplace_back();
  }
  ContactPair& p = pool_[index];
  // A recycled entry still holds its former pair's contact state.
  p = ContactPair{};
  p.a = a;
  p.b = b;
  p.inUse = true;
  *s = index;
  ++count_;
  created = true;
  return p;
}

// The slot becomes kDeleted, not kEmpty, or probes for pairs placed beyond it would stop short.
void ContactPairs::Erase(ContactPair& pair) {
  assert(pair.inUse);
  int32_t* s = Probe(pair.a, pair.b);
  assert(*s >= 0 && &pool_[*s] == &pair);
  free_.push_back(*s);
  *s = kDeleted;
  pair.inUse = false;
  --count_;
  ++deleted_;
}

void ContactPairs::EraseInvolving(const Collider* c) {
  ForEach([&](ContactPair& p) {
    if (p.a == c || p.b == c) Erase(p);
  });
}

void ContactPairs::Clear() {
  slots_.assign(slots_.size(), kEmpty);
  for (ContactPair& p : pool_) p.inUse = false;
  free_.clear();
  // Filled from the highest index down, so that index 0 is handed out first.
  for (std::size_t i = pool_.size(); i-- > 0;) free_.push_back(static_cast<int32_t>(i));
  count_ = 0;
  deleted_ = 0;
}

void ContactPairs::Rehash(std::size_t newCapacity) {
  if (spare_.size() != newCapacity) spare_.resize(newCapacity);
  spare_.assign(newCapacity, kEmpty);
  const std::size_t mask = newCapacity - 1;
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    if (!pool_[i].inUse) continue;
    std::size_t j = Hash(pool_[i].a, pool_[i].b) & mask;
    while (spare_[j] != kEmpty) j = (j + 1) & mask;
    spare_[j] = static_cast<int32_t>(i);
  }
  slots_.swap(spare_);
  if (spare_.size() != newCapacity) spare_.assign(newCapacity, kEmpty);
  deleted_ = 0;
}

}  // namespace tinwing::physics_detail
