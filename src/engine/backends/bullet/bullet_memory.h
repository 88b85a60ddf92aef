// Bullet's memory. Bullet takes and gives back small blocks all the time: its broadphase tree
// builds two nodes for every collider it adds (each spawned pickup's trigger) and frees them when
// the collider goes, keeping only one for later. Blocks of up to kKeptBlockBytes that Bullet
// gives back are kept by size, for its next block of that size, rather than going back to the
// heap; larger ones and those over the per-size limit go back at once. The limit is small (64 of
// each size): enough for the spawn churn, while what a scene change frees goes back to the heap,
// which hands it out again in address order (a tree rebuilt from scattered kept nodes made
// sleeping steps slower).
//
// Installed before main, so that every block Bullet gives back was taken here. Under
// AddressSanitizer nothing is installed or kept, so that a use of freed Bullet memory is still
// reported.
#pragma once

#include <cstddef>

namespace tinwing::physics_detail {

inline constexpr std::size_t kKeptBlockBytes = 256;

// True when Bullet's blocks go through here (false under AddressSanitizer). Called where Bullet
// worlds are built, which also keeps this file in every program that uses Bullet.
bool BulletMemoryInstalled();

// A block as Bullet takes one (at least `alignment`-aligned) and gives it back: what Bullet's own
// allocation calls reach once installed.
void* TakeBulletBlock(std::size_t size, int alignment);
void GiveBulletBlock(void* block);

// Blocks kept for reuse now, over every size.
std::size_t KeptBulletBlocks();

}  // namespace tinwing::physics_detail
