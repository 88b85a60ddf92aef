// The table of collider pairs that touch or nearly touch, kept across steps so that the beginning
// and end of each contact can be told apart. Open addressing over a dense pool: lookups and
// updates allocate nothing; memory grows only when more pairs touch at once than ever before.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace tinwing {
class Collider;
}

namespace tinwing::physics_detail {

struct ColliderEntry;

struct ContactPair {
  const Collider* a = nullptr;  // a < b by address
  const Collider* b = nullptr;
  ColliderEntry* entryA = nullptr;
  ColliderEntry* entryB = nullptr;
  uint64_t seenStep = 0;        // last step a manifold of this pair was read
  bool touching = false;        // state after the last step it was read
  bool wasTouching = false;     // state before this step's reading (valid when seenStep == now)
  bool anyPoint = false;        // this step: some manifold point within the contact margin
  bool anyPenetration = false;  // this step: some point at zero or negative distance
  bool inUse = false;
  // Velocities of the two bodies before the step in which the pair first came within the contact
  // margin: the speeds of the impact, before the solver changed them.
  Vec3 velocityA, velocityB;
};

class ContactPairs {
 public:
  ContactPairs();
  // The pair of `a` and `b` (any order), created if absent. The reference stays valid until the
  // next Insert or Erase.
  ContactPair& FindOrInsert(const Collider* a, const Collider* b, bool& created);
  ContactPair* Find(const Collider* a, const Collider* b);
  void Erase(ContactPair& pair);
  // Removes every pair that involves `c`.
  void EraseInvolving(const Collider* c);
  void Clear();
  std::size_t size() const { return count_; }

  // Visits every pair in use; `f` may Erase the pair it is given (and no other).
  template <class F>
  void ForEach(F&& f) {
    for (std::size_t i = 0; i < pool_.size(); ++i)
      if (pool_[i].inUse) f(pool_[i]);
  }

 private:
  static uint64_t Hash(const Collider* a, const Collider* b);
  void Rehash(std::size_t newCapacity);
  int32_t* Probe(const Collider* a, const Collider* b);

  static constexpr int32_t kEmpty = -1;
  static constexpr int32_t kDeleted = -2;
  std::vector<int32_t> slots_;  // index into pool_, kEmpty or kDeleted; size a power of two
  std::vector<int32_t> spare_;  // same size as slots_, for rehashing without allocating
  std::vector<ContactPair> pool_;
  std::vector<int32_t> free_;
  std::size_t count_ = 0;
  std::size_t deleted_ = 0;
};

}  // namespace tinwing::physics_detail
