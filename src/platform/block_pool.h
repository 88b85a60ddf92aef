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

}  // namespace tinwing::block_pool
