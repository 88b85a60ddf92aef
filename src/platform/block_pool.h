// Recycled memory for scene objects and components. Spawners copy templates many times a second
// and the copies are removed a few seconds later: every object and component of a copy takes a
// block of its size class from here, and a removed one gives it back for the next copy, so
// steady spawning does not go to the heap. Blocks are kept for the whole process (up to a cap per
// size class); sizes above the largest class go straight to the heap.
#pragma once

#include <cstddef>

namespace tinwing::block_pool {

void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;

// A standard allocator on the pool, for node containers (sets, maps, lists) whose entries come
// and go with spawned copies: a node freed by one copy is the next one's.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tinwing::block_pool
