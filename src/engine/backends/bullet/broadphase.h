// Bullet's tree broadphase, made cheaper for objects that come and go all the time (spawned
// pickups): destroying a proxy whose object was never let through the pair filter skips the walk
// through every pair in the cache. (A destroyed proxy's memory is kept for the next one by
// Bullet's allocator, bullet_memory.h.)
//
// Whether an object was let through is marked on the object itself (MarkPaired, from the pair
// filter): Bullet adds a pair to the cache only after the filter agreed, so an unmarked object is
// in no pair. A new (or rebuilt) btCollisionObject starts unmarked; the mark is never cleared, so
// an object that once overlapped something pays for the walk as before.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace tinwing::physics_detail {

// Marks `o` as possibly named by a pair in the cache.
inline void MarkPaired(const btCollisionObject& o) {
  const_cast<btCollisionObject&>(o).setUserIndex2(1);
}
// False when no pair in the cache names `o`.
inline bool MayBePaired(const btCollisionObject& o) { return o.getUserIndex2() == 1; }

class Broadphase final : public btDbvtBroadphase {
 public:
  Broadphase() = default;
  ~Broadphase() override;
  Broadphase(const Broadphase&) = delete;
  Broadphase& operator=(const Broadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
};

}  // namespace tinwing::physics_detail
