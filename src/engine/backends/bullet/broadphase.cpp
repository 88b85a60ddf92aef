#include "engine/backends/bullet/broadphase.h"

#include <new>

namespace tinwing::physics_detail {

namespace {

// Bullet's stage lists: doubly linked through btDbvtProxy::links.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Adds a pair for every leaf the new proxy's bounds overlap, as Bullet's own tree collider does.
struct NewProxyPairs : btDbvt::ICollide {
  btDbvtBroadphase* broadphase = nullptr;
  btDbvtProxy* proxy = nullptr;
  void Process(const btDbvtNode* leaf) override {
    if (leaf == proxy->leaf) return;
    broadphase->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(leaf->data), proxy);
    ++broadphase->m_newpairs;
  }
};

}  // namespace

Broadphase::~Broadphase() = default;

// Bullet's createProxy, with its tree collider written out (see NewProxyPairs).
btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                           int /*shapeType*/, void* userPtr,
                                           int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* /*dispatcher*/) {
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  const btDbvtAabbMm aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  proxy->stage = m_stageCurrent;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = m_sets[DYNAMIC_SET].insert(aabb, proxy);
  ListAppend(proxy, m_stageRoots[m_stageCurrent]);
  if (!m_deferedcollide) {
    NewProxyPairs pairs;
    pairs.broadphase = this;
    pairs.proxy = proxy;
    m_sets[DYNAMIC_SET].collideTV(m_sets[DYNAMIC_SET].m_root, aabb, pairs);
    m_sets[FIXED_SET].collideTV(m_sets[FIXED_SET].m_root, aabb, pairs);
  }
  return proxy;
}

// Bullet's destroyProxy, but for the pair walk, skipped when no pair names the proxy.
void Broadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absProxy);
  if (proxy->stage == STAGECOUNT)
    m_sets[FIXED_SET].remove(proxy->leaf);
  else
    m_sets[DYNAMIC_SET].remove(proxy->leaf);
  ListRemove(proxy, m_stageRoots[proxy->stage]);
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object == nullptr || MayBePaired(*object))
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxy->~btDbvtProxy();
  btAlignedFree(proxy);
  m_needcleanup = true;
}

}  // namespace tinwing::physics_detail
