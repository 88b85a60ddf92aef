// Reaching the physics subsystem without Bullet's headers: for tests, benches and tools, which
// step it directly or count its steps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tinwing {
class World;
}

namespace tinwing::physics_detail {

// True when `world` has the physics subsystem.
bool HasPhysics(const World& world);
// Fixed steps taken so far (0 without physics).
uint64_t StepCount(const World& world);
// One physics step of `dt` seconds outside the frame loop (no OnPhysicsStep hooks).
void StepOnce(World& world, float dt);
// Bullet objects in the world: one per body and per static or trigger collider.
int BulletObjectCount(const World& world);
// Contact manifolds Bullet holds, predictive ones of swept bodies included.
int ManifoldCount(const World& world);
// Overlapping pairs in Bullet's broadphase cache.
int OverlappingPairCount(const World& world);
// Where Bullet takes its new memory from (malloc and free until set), so that a count of heap
// allocations can include Bullet's. Blocks taken before go back where they came from; under
// AddressSanitizer (where Bullet's blocks are not tracked) they must be able to go to `give`.
// Defined in bullet_memory.cpp.
void SetBulletMemory(void* (*take)(std::size_t), void (*give)(void*));

}  // namespace tinwing::physics_detail
