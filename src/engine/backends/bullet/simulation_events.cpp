// Which pairs Bullet may test, which colliders ignore each other, and the collision and trigger
// events read from Bullet's contact manifolds after each step.
//
// A pair touches once a manifold point reaches zero distance, and stays touching while its
// manifolds hold any point (Bullet keeps points up to its contact margin, about 2 cm). The gap
// keeps resting contacts from flickering between touching and not. Pairs whose two objects are
// both asleep or static are not read: nothing about them can change until one wakes.
#include <algorithm>

#include "engine/backends/bullet/bullet_math.h"
#include "engine/backends/bullet/simulation.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::physics_detail {

namespace {

struct ObjectInfo {
  BodyEntry* body = nullptr;          // the body it belongs to (itself for a body)
  ColliderEntry* collider = nullptr;  // set for own objects (static colliders, triggers)
  bool isBody = false;
};

ObjectInfo InfoOf(const btCollisionObject* o) {
  ObjectInfo i;
  if (o->getUserIndex() == kUserIndexBody) {
    i.body = static_cast<BodyEntry*>(o->getUserPointer());
    i.isBody = true;
  } else if (o->getUserIndex() == kUserIndexCollider) {
    i.collider = static_cast<ColliderEntry*>(o->getUserPointer());
    i.body = i.collider->body;
  }
  return i;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Pair filter and ignored pairs

bool Simulation::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                 btBroadphaseProxy* p1) const {
  const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!sim->PairWanted(a, b)) return false;
  // Bullet adds the pair now: both are in the cache until they leave the world.
  MarkPaired(*a);
  MarkPaired(*b);
  return true;
}

bool Simulation::PairWanted(const btCollisionObject* a, const btCollisionObject* b) const {
  const ObjectInfo ia = InfoOf(a), ib = InfoOf(b);
  if (!ia.body && !ib.body) return false;                  // static against static
  if (ia.body == ib.body) return false;                    // parts of one body
  if (ia.isBody && ia.body->solids.empty()) return false;  // a body with no solid shape
  if (ib.isBody && ib.body->solids.empty()) return false;
  const bool triggerA = ia.collider && ia.collider->trigger;
  const bool triggerB = ib.collider && ib.collider->trigger;
  if (!triggerA && !triggerB) {
    // Solid against solid needs a dynamic body to push.
    const bool dynamicA = ia.isBody && !ia.body->settings.isKinematic;
    const bool dynamicB = ib.isBody && !ib.body->settings.isKinematic;
    if (!dynamicA && !dynamicB) return false;
  }
  if (ignored_.empty()) return true;
  auto anyIgnored = [&](const ObjectInfo& x, const Collider* other) {
    if (!x.isBody) return IsIgnored(*x.collider->collider, *other);
    for (const ColliderEntry* e : x.body->solids)
      if (IsIgnored(*e->collider, *other)) return true;
    return false;
  };
  if (!ib.isBody) return !anyIgnored(ia, ib.collider->collider);
  for (const ColliderEntry* e : ib.body->solids)
    if (anyIgnored(ia, e->collider)) return false;
  return true;
}

bool Simulation::IsIgnored(const Collider& a, const Collider& b) const {
  const Collider* x = &a;
  const Collider* y = &b;
  if (y < x) std::swap(x, y);
  for (const auto& p : ignored_)
    if (p.first == x && p.second == y) return true;
  return false;
}

void Simulation::SetIgnored(Collider& a, Collider& b, bool ignore) {
  if (&a == &b) return;
  const Collider* x = &a;
  const Collider* y = &b;
  if (y < x) std::swap(x, y);
  auto it = std::find(ignored_.begin(), ignored_.end(), std::make_pair(x, y));
  if (ignore == (it != ignored_.end())) return;
  knownColliders_.insert(&a);
  knownColliders_.insert(&b);
  FlushDirty();
  btCollisionObject* oa = a.entry_ ? BulletObjectOf(*a.entry_) : nullptr;
  btCollisionObject* ob = b.entry_ ? BulletObjectOf(*b.entry_) : nullptr;
  if (ignore) {
    ignored_.emplace_back(x, y);
    // Drop what Bullet already holds for the pair, and end it without events.
    if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
      world_->getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(),
                                                    ob->getBroadphaseHandle(), dispatcher_.get());
    if (ContactPair* p = pairs_.Find(x, y)) pairs_.Erase(*p);
  } else {
    ignored_.erase(it);
    // Bullet only asks the filter when a pair first overlaps: re-adding one object makes it ask.
    if (oa && ob) RejoinObject(oa);
  }
}

void Simulation::RejoinObject(btCollisionObject* o) {
  if (auto* body = btRigidBody::upcast(o)) {
    if (!InfoOf(o).body->inWorld) return;
    world_->removeRigidBody(body);
    world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
}

Simulation* Simulation::ForCollider(Collider& c) {
  if (!c.sim_) {
    if (auto* s = c.world().Subsystem<Simulation>()) {
      c.sim_ = s;
      s->knownColliders_.insert(&c);
    }
  }
  return c.sim_;
}

// ---------------------------------------------------------------------------------------------
// Looking up colliders from Bullet objects

btCollisionObject* Simulation::BulletObjectOf(const ColliderEntry& e) const {
  if (e.object) return e.object.get();
  return e.body ? e.body->body.get() : nullptr;
}

ColliderEntry* Simulation::EntryAt(const btCollisionObject* o, int childIndex) const {
  const ObjectInfo i = InfoOf(o);
  if (!i.isBody) return i.collider;
  const auto& solids = i.body->solids;
  if (solids.size() == 1) return solids[0];
  if (childIndex >= 0 && childIndex < static_cast<int>(solids.size())) return solids[childIndex];
  return nullptr;
}

bool Simulation::Moving(const ColliderEntry& e) const {
  const btCollisionObject* o = BulletObjectOf(e);
  return o && o->isActive();
}

// ---------------------------------------------------------------------------------------------
// Contacts

void Simulation::ClearTriggerManifolds() {
  // A trigger's overlap must come from this step's narrow phase alone: a point kept from an
  // earlier step only grows deeper as the trigger moves on through (nothing pushes them apart),
  // and Bullet's broadphase may keep a separated pair for several steps.
  if (triggerObjects_ == 0) return;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse()) continue;
    if (!m->getBody0()->isActive() && !m->getBody1()->isActive()) continue;  // not tested this step
    m->clearManifold();
  }
}

void Simulation::CollectContacts() {
  events_.clear();
  rawContacts_.clear();
  eventContacts_.clear();
  // With every body asleep (a sleeping body is only woken through an awake one) and no trigger,
  // no manifold is read below and every pair keeps its state: a settled world skips it all.
  if (!anyAwake_ && triggerObjects_ == 0) return;

  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!o0->isActive() && !o1->isActive()) continue;
    // Bullet gives each pair of compound children its own manifold, so one point names both.
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderEntry* e0 = EntryAt(o0, first.m_index0);
    ColliderEntry* e1 = EntryAt(o1, first.m_index1);
    if (!e0 || !e1 || e0 == e1) continue;
    bool created = false;
    ContactPair& p = pairs_.FindOrInsert(e0->collider, e1->collider, created);
    if (created) {
      p.entryA = p.a == e0->collider ? e0 : e1;
      p.entryB = p.a == e0->collider ? e1 : e0;
      p.velocityA = p.entryA->body ? p.entryA->body->preStepVelocity : Vec3::Zero();
      p.velocityB = p.entryB->body ? p.entryB->body->preStepVelocity : Vec3::Zero();
    }
    if (p.seenStep != step_) {
      p.seenStep = step_;
      p.wasTouching = p.touching;
      p.anyPoint = false;
      p.anyPenetration = false;
    }
    p.anyPoint = true;
    const bool zeroIsA = p.a == e0->collider;
    const bool stage = !p.wasTouching && !p.entryA->trigger && !p.entryB->trigger;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() <= 0) p.anyPenetration = true;
      if (!stage) continue;
      RawContact rc;
      rc.a = p.a;
      rc.b = p.b;
      if (zeroIsA) {
        rc.onA = pt.m_positionWorldOnA;
        rc.onB = pt.m_positionWorldOnB;
        rc.normalBToA = pt.m_normalWorldOnB;
      } else {
        rc.onA = pt.m_positionWorldOnB;
        rc.onB = pt.m_positionWorldOnA;
        rc.normalBToA = -pt.m_normalWorldOnB;
      }
      rawContacts_.push_back(rc);
    }
  }

  pairs_.ForEach([&](ContactPair& p) {
    bool now;
    if (p.seenStep == step_) {
      now = p.anyPenetration || (p.wasTouching && p.anyPoint);
    } else {
      // Not read this step: unchanged while both sides rest, otherwise it no longer touches.
      if (!Moving(*p.entryA) && !Moving(*p.entryB)) return;
      p.wasTouching = p.touching;
      p.anyPoint = false;
      now = false;
    }
    const bool trigger = p.entryA->trigger || p.entryB->trigger;
    if (now && !p.wasTouching) {
      Event ev{};
      ev.kind = trigger ? EventKind::TriggerEnter : EventKind::Collision;
      ev.a = const_cast<Collider*>(p.a);
      ev.b = const_cast<Collider*>(p.b);
      ev.velocityA = p.velocityA;
      ev.velocityB = p.velocityB;
      if (!trigger) {
        ev.firstContact = static_cast<uint32_t>(eventContacts_.size());
        for (const RawContact& rc : rawContacts_)
          if (rc.a == p.a && rc.b == p.b) eventContacts_.push_back(rc);
        ev.contactCount = static_cast<uint32_t>(eventContacts_.size()) - ev.firstContact;
      }
      events_.push_back(ev);
    } else if (!now && p.wasTouching && trigger) {
      Event ev{};
      ev.kind = EventKind::TriggerLeave;
      ev.a = const_cast<Collider*>(p.a);
      ev.b = const_cast<Collider*>(p.b);
      events_.push_back(ev);
    }
    p.touching = now;
    if (!now && !p.anyPoint) pairs_.Erase(p);
  });
}

// ---------------------------------------------------------------------------------------------
// Dispatch

template <class F>
void Simulation::ForEachListener(Collider& c, F&& f) {
  SceneObject* objects[2] = {&c.object(), nullptr};
  if (c.entry_ && c.entry_->body) {
    SceneObject* bodyObject = &c.entry_->body->rigidBody->object();
    if (bodyObject != objects[0]) objects[1] = bodyObject;
  }
  for (SceneObject* o : objects) {
    if (!o || o->destroyed()) continue;
    // By index: a hook may add components to the object.
    const auto& comps = o->components();
    const std::size_t count = comps.size();
    for (std::size_t i = 0; i < count && i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->destroyed() && comp->activeAndEnabled()) f(*comp);
    }
  }
}

void Simulation::DispatchCollision(Collider& self, Collider& other, const Event& ev, bool selfIsA) {
  collision_.other = &other.object();
  collision_.collider = &other;
  collision_.rigidbody =
      other.entry_ && other.entry_->body ? other.entry_->body->rigidBody : nullptr;
  collision_.relativeVelocity = selfIsA ? ev.velocityA - ev.velocityB : ev.velocityB - ev.velocityA;
  collision_.contacts.clear();
  for (uint32_t i = 0; i < ev.contactCount; ++i) {
    const RawContact& rc = eventContacts_[ev.firstContact + i];
    ContactPoint cp;
    cp.point = FromBt(selfIsA ? rc.onB : rc.onA);
    cp.normal = FromBt(selfIsA ? rc.normalBToA : -rc.normalBToA);
    cp.thisCollider = &self;
    cp.otherCollider = &other;
    collision_.contacts.push_back(cp);
  }
  ForEachListener(self, [&](Component& c) { c.OnCollision(collision_); });
}

void Simulation::Dispatch() {
  if (events_.empty()) return;
  for (const Event& ev : events_) {
    // A hook earlier in this pass may have switched either collider off.
    if (!ev.a->entry_ || !ev.b->entry_) continue;
    switch (ev.kind) {
      case EventKind::Collision:
        if (ev.contactCount == 0) break;
        DispatchCollision(*ev.a, *ev.b, ev, true);
        if (ev.a->entry_ && ev.b->entry_) DispatchCollision(*ev.b, *ev.a, ev, false);
        break;
      case EventKind::TriggerEnter:
        ForEachListener(*ev.a, [&](Component& c) { c.OnTriggerEnter(*ev.b); });
        if (ev.a->entry_ && ev.b->entry_)
          ForEachListener(*ev.b, [&](Component& c) { c.OnTriggerEnter(*ev.a); });
        break;
      case EventKind::TriggerLeave:
        ForEachListener(*ev.a, [&](Component& c) { c.OnTriggerLeave(*ev.b); });
        if (ev.a->entry_ && ev.b->entry_)
          ForEachListener(*ev.b, [&](Component& c) { c.OnTriggerLeave(*ev.a); });
        break;
    }
  }
  events_.clear();
}

}  // namespace tinwing::physics_detail
