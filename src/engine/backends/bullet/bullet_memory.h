// Where Bullet takes its memory: the block pool, so that the broadphase proxies and tree nodes
// that every spawned and removed collider costs Bullet come back for the next one instead of going
// to the heap each time. Bullet has one allocator for the whole process, so it is set once, before
// Bullet allocates anything: every place that builds Bullet objects calls UseBlockPoolForBullet
// first. Fresh blocks still come from operator new, so a count of heap allocations sees them.
// Under AddressSanitizer, as the pool itself, it is switched off: Bullet allocates as it would.
#pragma once

namespace tinwing::physics_detail {

// Installs the block pool as Bullet's allocator (once per process; later calls do nothing).
void UseBlockPoolForBullet();

}  // namespace tinwing::physics_detail
