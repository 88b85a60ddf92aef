// Joining and leaving, shapes, bodies, and keeping placements and Bullet objects in sync.
// Contacts and events are in simulation_events.cpp, body operations in simulation_bodies.cpp.
#include "engine/backends/bullet/simulation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "engine/backends/bullet/bullet_math.h"
#include "engine/backends/bullet/bullet_memory.h"
#include "engine/core/world_impl.h"
#include "platform/log.h"
#include "platform/object.h"

namespace tinwing::physics_detail {

namespace {

constexpr float kMinExtent = 1e-3f;  // metres; a shape never gets thinner than this
constexpr float kBoxMargin = 0.04f;  // Bullet's default collision margin

// Removed collider entries kept with their shapes and Bullet objects for reuse; none under
// AddressSanitizer, so that a use of a removed one is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycleEntries = false;
constexpr std::size_t kMaxSpareEntries = 0;
#else
constexpr bool kRecycleEntries = true;
constexpr std::size_t kMaxSpareEntries = 1024;
#endif
// How many of the most recently kept entries are looked through for a shape that fits.
constexpr std::size_t kSpareShapeSearch = 8;

template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

// Appends `e` to an unordered list whose entries keep their index in `slot`.
void ListAt(std::vector<ColliderEntry*>& list, std::size_t ColliderEntry::*slot, ColliderEntry* e) {
  e->*slot = list.size();
  list.push_back(e);
}
// Takes `e` out of such a list in constant time: the last entry moves into its place.
void UnlistAt(std::vector<ColliderEntry*>& list, std::size_t ColliderEntry::*slot,
              ColliderEntry* e) {
  ColliderEntry* last = list.back();
  list[e->*slot] = last;
  last->*slot = e->*slot;
  list.pop_back();
}

// Whether `c` is of the described type `want` (or of a type derived from it). A pointer walk
// along the described bases instead of a dynamic_cast, which showed in the cost of every spawned
// and removed copy: every collider shape names Collider as its DescribedBase.
bool IsA(const Component& c, const TypeDesc* want) {
  for (const TypeDesc* t = &c.type(); t != nullptr; t = t->base)
    if (t == want) return true;
  return false;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The shape of `c` at `scale` (absolute), centred on its own origin.
std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, Vec3 scale, Collider::Shape kind) {
  scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  auto positive = [&](float v, const char* what) {
    if (!(v >= kMinExtent)) {
      LogWarningOnce(std::string("physics.extent.") + what,
                     std::string("a ") + c.type().name + " on '" + c.object().name() + "' has " +
                         what + " below " + std::to_string(kMinExtent) +
                         " m after scaling; using the minimum");
      return kMinExtent;
    }
    return v;
  };
  switch (kind) {
    case Collider::Shape::Box: {
      const Vec3 size = static_cast<const BoxCollider&>(c).size;
      btVector3 half(positive(std::fabs(size.x) * scale.x, "size") * 0.5f,
                     positive(std::fabs(size.y) * scale.y, "size") * 0.5f,
                     positive(std::fabs(size.z) * scale.z, "size") * 0.5f);
      auto box = std::make_unique<btBoxShape>(half);
      // The margin lies inside the box; keep it well below the thinnest side.
      box->setMargin(
          std::min(kBoxMargin, half.minAxis() == 0 ? half.x() : half[half.minAxis()] * 0.2f));
      return box;
    }
    case Collider::Shape::Sphere: {
      const float r = static_cast<const SphereCollider&>(c).radius;
      return std::make_unique<btSphereShape>(
          positive(std::fabs(r) * std::max({scale.x, scale.y, scale.z}), "radius"));
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = std::clamp(static_cast<int>(cap.direction), 0, 2);
      const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
      const float across = axis == 0   ? MaxAbs(scale.y, scale.z)
                           : axis == 1 ? MaxAbs(scale.x, scale.z)
                                       : MaxAbs(scale.x, scale.y);
      const float r = positive(std::fabs(cap.radius) * across, "radius");
      const float cylinder = std::fabs(cap.height) * along - 2 * r;
      if (cylinder <= 0) return std::make_unique<btSphereShape>(r);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

ShapeInputs InputsOf(const Collider& c, Vec3 scale) {
  ShapeInputs in;
  in.kind = c.shape();
  in.scale = scale;
  switch (in.kind) {
    case Collider::Shape::Box:
      in.dims = static_cast<const BoxCollider&>(c).size;
      break;
    case Collider::Shape::Sphere:
      in.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
      break;
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      in.dims = {cap.radius, cap.height, static_cast<float>(cap.direction)};
      break;
    }
  }
  return in;
}

// World pose of `t`, or false (logged once) when it is not finite.
bool WorldPose(const Transform& t, Vec3& p, Quat& r) {
  p = t.position();
  r = t.rotation();
  if (IsFinite(p) && IsFiniteQuat(r)) return true;
  LogWarningOnce("physics.placement.nonfinite",
                 "placement of '" + t.object().name() +
                     "' is not finite; its physics body stays where it was");
  return false;
}

// The pose of a collider's own Bullet object: its placement's, moved by the centre offset.
btTransform OffsetPose(Vec3 p, Quat r, Vec3 centerOffset) {
  if (centerOffset.x != 0 || centerOffset.y != 0 || centerOffset.z != 0) p = p + r * centerOffset;
  return ToBt(p, r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// World

Simulation::Simulation() {
  BulletMemoryInstalled();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<Broadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                           config_.get());
  world_->setGravity(ToBt(gravity_));
  // Sleeping and static objects keep their bounds until they are moved (we update those by hand).
  world_->setForceUpdateAllAabbs(false);
  filter_.sim = this;
  bodyType_ = &ComponentTypeOf<RigidBody>();
  colliderType_ = &ComponentTypeOf<Collider>();
  world_->getPairCache()->setOverlapFilterCallback(&filter_);
  events_.reserve(64);
  rawContacts_.reserve(256);
  eventContacts_.reserve(256);
  collision_.contacts.reserve(64);
}

Simulation::~Simulation() {
  RemoveAllEntries();
  for (ColliderEntry* e : spareEntries_) delete e;
  spareEntries_.clear();
  for (RigidBody* rb : knownBodies_) rb->sim_ = nullptr;
  for (Collider* c : knownColliders_) c->sim_ = nullptr;
  knownBodies_.clear();
  knownColliders_.clear();
  // Members go in reverse order: world, solver, broadphase, dispatcher, configuration.
}

void Simulation::SetGravity(Vec3 g) {
  if (!IsFinite(g)) return;
  gravity_ = g;
  bodiesTouched_ = true;
  world_->setGravity(ToBt(g));
  for (BodyEntry* b : bodies_)
    if (b->body && b->settings.useGravity && !b->settings.isKinematic) b->body->setGravity(ToBt(g));
}

void Simulation::RemoveAllEntries() {
  pairs_.Clear();
  events_.clear();
  for (BodyEntry* b : bodies_) {
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    b->rigidBody->entry_ = nullptr;
    b->rigidBody->hasStepPoses_ = false;
  }
  // Their colliders still point at this simulation: without an entry they are found in the set.
  for (ColliderEntry* e : allColliders_) {
    if (e->object) world_->removeCollisionObject(e->object.get());
    e->collider->entry_ = nullptr;
    knownColliders_.insert(e->collider);
  }
  for (ColliderEntry* e : parked_) {
    e->collider->parked_ = nullptr;
    knownColliders_.insert(e->collider);
  }
  // Bodies go before the colliders whose shapes they use.
  for (BodyEntry* b : bodies_) delete b;
  settingsChanged_.clear();
  for (ColliderEntry* e : allColliders_) delete e;
  for (ColliderEntry* e : parked_) delete e;
  parked_.clear();
  bodies_.clear();
  statics_.clear();
  allColliders_.clear();
  anyDirty_ = false;
  triggerObjects_ = 0;
}

void Simulation::SceneUnloading() { RemoveAllEntries(); }

// ---------------------------------------------------------------------------------------------
// Joining and leaving

BodyEntry* Simulation::NearestBody(const SceneObject& object) const {
  if (bodies_.empty()) return nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (const auto& comp : t->object().components())
      if (IsA(*comp, bodyType_)) {
        if (BodyEntry* b = static_cast<RigidBody&>(*comp).entry_) return b;
      }
  return nullptr;
}

const SceneGraph* GraphOf(const Component& c) {
  return &static_cast<WorldImpl&>(c.world()).graph();
}

void Simulation::BodyEnabled(RigidBody& rb) {
  if (placements_ == nullptr) placements_ = GraphOf(rb);
  knownBodies_.insert(&rb);
  if (rb.entry_) return;
  auto* b = new BodyEntry;
  bodiesTouched_ = true;
  b->rigidBody = &rb;
  rb.entry_ = b;
  bodies_.push_back(b);
  anyDirty_ = true;
  // Colliders below this body that were static (or moved with a body further up) now move with it.
  std::vector<Collider*> found;
  auto visit = [&](auto&& self, SceneObject& o) -> void {
    for (const auto& comp : o.components())
      if (IsA(*comp, colliderType_) && static_cast<Collider&>(*comp).entry_)
        found.push_back(static_cast<Collider*>(comp.get()));
    for (std::size_t i = 0; i < o.transform().childCount(); ++i)
      self(self, o.transform().GetChild(i)->object());
  };
  visit(visit, rb.object());
  for (Collider* c : found) {
    BodyEntry* nearest = NearestBody(c->object());
    if (nearest != c->entry_->body) {
      DetachCollider(*c->entry_);
      AttachCollider(*c->entry_, nearest);
    }
  }
}

void Simulation::BodySettingsChanged(RigidBody& rb) {
  BodyEntry* b = rb.entry_;
  bodiesTouched_ = true;
  if (b->settingsChanged) return;
  b->settingsChanged = true;
  settingsChanged_.push_back(b);
}

void Simulation::BodyDisabled(RigidBody& rb) {
  bodiesTouched_ = true;
  if (rb.entry_) RemoveBody(rb);
}

void Simulation::BodyDestroyed(RigidBody& rb) {
  bodiesTouched_ = true;
  if (rb.entry_) RemoveBody(rb);
  knownBodies_.erase(&rb);
  rb.sim_ = nullptr;
}

void Simulation::BodyDeleted(RigidBody& rb) {
  quiet_ = true;
  BodyDestroyed(rb);
  quiet_ = false;
}

void Simulation::ColliderDeleted(Collider& c) {
  quiet_ = true;
  ColliderDestroyed(c);
  quiet_ = false;
}

void Simulation::RemoveBody(RigidBody& rb) {
  BodyEntry* b = rb.entry_;
  rb.entry_ = nullptr;  // so that NearestBody passes over it
  rb.hasStepPoses_ = false;
  b->removing = true;
  if (b->inWorld) world_->removeRigidBody(b->body.get());
  b->inWorld = false;
  // Copied first (detaching edits the body's lists), into a list kept between removals.
  std::vector<ColliderEntry*>& moved = removedScratch_;
  moved.assign(b->solids.begin(), b->solids.end());
  moved.insert(moved.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderEntry* e : moved) {
    DetachCollider(*e);
    // Quietly, or when it is being removed with the body (a whole spawned car going), the
    // collider stays out of the world until it goes too: joining as a static collider for the
    // rest of the removal would only build a Bullet object to throw away.
    const Collider& c = *e->collider;
    if (!quiet_ && !c.removing()) AttachCollider(*e, NearestBody(c.object()));
  }
  EraseValue(bodies_, b);
  if (b->settingsChanged) EraseValue(settingsChanged_, b);
  delete b;
}

void Simulation::ColliderEnabled(Collider& c) {
  if (placements_ == nullptr) placements_ = GraphOf(c);
  // Known through its entry from here on (see knownColliders_).
  if (c.entry_) return;
  const Vec3 scale = c.transform().lossyScale();
  const ShapeInputs inputs = InputsOf(c, scale);
  ColliderEntry* e = c.parked_;
  if (e != nullptr) {
    // Switched on again (a power-up that ends, say): the shape it had is used when it still fits.
    c.parked_ = nullptr;
    UnparkEntry(e);
  } else {
    e = TakeEntry(c, inputs);
  }
  e->trigger = c.isTrigger;
  if (!e->shape || !(e->shapeInputs == inputs)) {
    e->shape = BuildShape(c, scale, inputs.kind);
    e->shapeInputs = inputs;
  }
  e->centerOffset = {c.center.x * scale.x, c.center.y * scale.y, c.center.z * scale.z};
  if (!IsFinite(e->centerOffset)) e->centerOffset = Vec3::Zero();
  c.entry_ = e;
  ListCollider(e);
  AttachCollider(*e, NearestBody(c.object()));
}

void Simulation::ColliderDisabled(Collider& c) {
  if (!c.entry_) return;
  // Switched off on its way out (its object or itself is being removed): no need to keep the
  // entry on the collider, it goes straight back to the spares.
  if (c.removing())
    RemoveCollider(c);
  else
    ParkCollider(c);
}

void Simulation::ColliderDestroyed(Collider& c) {
  if (c.entry_) RemoveCollider(c);
  if (ColliderEntry* e = c.parked_) {
    c.parked_ = nullptr;
    UnparkEntry(e);
    RetireEntry(e);
  }
  if (!ignored_.empty())
    std::erase_if(ignored_, [&](const auto& p) { return p.first == &c || p.second == &c; });
  if (!knownColliders_.empty()) knownColliders_.erase(&c);
  c.sim_ = nullptr;
}

void Simulation::RemoveCollider(Collider& c) {
  ColliderEntry* e = c.entry_;
  DetachCollider(*e);
  c.entry_ = nullptr;
  UnlistCollider(e);
  RetireEntry(e);
}

void Simulation::ParkCollider(Collider& c) {
  ColliderEntry* e = c.entry_;
  DetachCollider(*e);
  c.entry_ = nullptr;
  UnlistCollider(e);
  c.parked_ = e;
  ListAt(parked_, &ColliderEntry::allSlot, e);
}

void Simulation::UnparkEntry(ColliderEntry* e) { UnlistAt(parked_, &ColliderEntry::allSlot, e); }

void Simulation::ListCollider(ColliderEntry* e) {
  ListAt(allColliders_, &ColliderEntry::allSlot, e);
}

// The list only owns its entries (nothing walks it in an order that shows), so the last entry
// takes the place of the one that goes: no search through every collider of a large scene.
void Simulation::UnlistCollider(ColliderEntry* e) {
  UnlistAt(allColliders_, &ColliderEntry::allSlot, e);
}

ColliderEntry* Simulation::TakeEntry(Collider& c, const ShapeInputs& inputs) {
  ColliderEntry* e = nullptr;
  const std::size_t n = spareEntries_.size();
  if (n > 0) {
    std::size_t pick = n - 1;
    for (std::size_t i = n; i-- > n - std::min(n, kSpareShapeSearch);)
      if (spareEntries_[i]->shape && spareEntries_[i]->shapeInputs == inputs) {
        pick = i;
        break;
      }
    e = spareEntries_[pick];
    spareEntries_[pick] = spareEntries_.back();
    spareEntries_.pop_back();
  } else {
    e = new ColliderEntry;
  }
  e->collider = &c;
  return e;
}

void Simulation::RetireEntry(ColliderEntry* e) {
  if (spareEntries_.size() >= kMaxSpareEntries) {
    delete e;
    return;
  }
  // As a new entry would be, but for the shape (and what it was built from) and the spare object.
  e->collider = nullptr;
  e->body = nullptr;
  e->childIndex = 0;
  e->centerOffset = Vec3();
  e->changeSum = 0;
  e->teleportStep = 0;
  e->trigger = false;
  spareEntries_.push_back(e);
}

void Simulation::AttachCollider(ColliderEntry& e, BodyEntry* body) {
  e.body = body;
  bodiesTouched_ = true;
  if (body && !e.trigger) {
    body->solids.push_back(&e);
    body->dirty = true;
    anyDirty_ = true;
    return;
  }
  if (e.spareObject) {
    // Built afresh in the memory of the last one: every setting as a new object's.
    btCollisionObject* spare = e.spareObject.release();
    spare->~btCollisionObject();
    e.object.reset(new (spare) btCollisionObject());
  } else {
    e.object = std::make_unique<btCollisionObject>();
  }
  btCollisionObject& o = *e.object;
  o.setCollisionShape(e.shape.get());
  o.setUserPointer(&e);
  o.setUserIndex(kUserIndexCollider);
  int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  if (body) {
    // Follows its body: always awake, placed before every step.
    o.setActivationState(DISABLE_DEACTIVATION);
    body->triggers.push_back(&e);
    PlaceTrigger(e);
  } else {
    // Static: asleep, so that it costs nothing until a moving object comes near.
    o.setActivationState(ISLAND_SLEEPING);
    ListAt(statics_, &ColliderEntry::staticSlot, &e);
    Vec3 p;
    Quat r;
    const Transform& t = e.collider->transform();
    if (!WorldPose(t, p, r)) p = Vec3::Zero(), r = Quat::Identity();
    o.setWorldTransform(OffsetPose(p, r, e.centerOffset));
    e.changeSum = ChangeSum(t);
  }
  world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (e.trigger) ++triggerObjects_;
}

void Simulation::DetachCollider(ColliderEntry& e) {
  bodiesTouched_ = true;
  pairs_.EraseInvolving(e.collider);
  if (e.object) {
    world_->removeCollisionObject(e.object.get());
    if (kRecycleEntries)
      e.spareObject = std::move(e.object);
    else
      e.object.reset();
    if (e.trigger) --triggerObjects_;
    if (e.body)
      EraseValue(e.body->triggers, &e);
    else
      UnlistAt(statics_, &ColliderEntry::staticSlot, &e);
  } else if (BodyEntry* b = e.body) {
    // The body may be using this collider's shape: it lets go of it now. Rebuilding at once keeps
    // the body's other contacts continuous (Bullet finds them again in the next step).
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    b->inWorld = false;
    EraseValue(b->solids, &e);
    if (b->removing || quiet_) {
      // Rebuilt (and back in the world) before its next use, if it has one.
      if (b->body) b->body->setCollisionShape(nullptr);
      b->dirty = true;
      anyDirty_ = true;
    } else {
      RebuildBody(*b);
    }
  }
  e.body = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bodies

namespace {
BodySettings SettingsOf(const RigidBody& rb) {
  BodySettings s;
  s.mass = rb.mass();
  s.useGravity = rb.useGravity();
  s.isKinematic = rb.isKinematic();
  s.locks[0] = rb.lockPositionX(), s.locks[1] = rb.lockPositionY(), s.locks[2] = rb.lockPositionZ();
  s.locks[3] = rb.lockRotationX(), s.locks[4] = rb.lockRotationY(), s.locks[5] = rb.lockRotationZ();
  return s;
}
}  // namespace

void Simulation::RebuildBody(BodyEntry& b) {
  bodiesTouched_ = true;
  RigidBody& rb = *b.rigidBody;
  const Transform& t = rb.transform();
  Vec3 pos;
  Quat rot;
  if (!WorldPose(t, pos, rot)) pos = Vec3::Zero(), rot = Quat::Identity();

  if (b.inWorld) world_->removeRigidBody(b.body.get());
  b.inWorld = false;

  // Shape: the collider's own for one, a compound for several, an empty one for none.
  const btTransform bodyFrame = ToBt(pos, rot);
  const btTransform toBody = bodyFrame.inverse();
  auto localPose = [&](ColliderEntry& e) {
    Vec3 cp;
    Quat cr;
    const Transform& ct = e.collider->transform();
    if (!WorldPose(ct, cp, cr)) cp = pos, cr = rot;
    return toBody * ToBt(cp + cr * e.centerOffset, cr);
  };
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCollisionShape> oldShape =
      std::move(b.ownShape);  // freed after the body lets go
  if (b.solids.size() == 1) {
    ColliderEntry& e = *b.solids[0];
    e.childIndex = 0;
    e.local = localPose(e);
    b.offset = e.local;
    shape = e.shape.get();
  } else if (!b.solids.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
      ColliderEntry& e = *b.solids[i];
      e.childIndex = static_cast<int>(i);
      e.local = localPose(e);
      compound->addChildShape(e.local, e.shape.get());
    }
    b.offset.setIdentity();
    shape = compound.get();
    b.ownShape = std::move(compound);
  } else {
    b.offset.setIdentity();
    if (!b.emptyShape) b.emptyShape = std::make_unique<btEmptyShape>();
    shape = b.emptyShape.get();
  }

  BodySettings s = SettingsOf(rb);
  if (!(s.mass > 0) || !std::isfinite(s.mass)) {
    LogWarningOnce("physics.mass", "RigidBody on '" + rb.object().name() + "' has mass " +
                                       std::to_string(s.mass) + "; using 1 kg");
    s.mass = 1;
  }
  const float mass = s.isKinematic ? 0.0f : s.mass;
  btVector3 inertia(0, 0, 0);
  if (!s.isKinematic) {
    if (b.solids.empty())
      inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a 1 m ball
    else
      shape->calculateLocalInertia(mass, inertia);
  }

  const btTransform start = bodyFrame * b.offset;
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = start;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kUserIndexBody);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
    b.body->setWorldTransform(start);
    b.body->setInterpolationWorldTransform(start);
  }
  oldShape.reset();
  btRigidBody& body = *b.body;
  body.setDamping(0, 0);  // drag is applied by PreStep
  body.setCollisionFlags(s.isKinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
  body.forceActivationState(s.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body.setDeactivationTime(0);
  body.setFlags(s.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
  body.setLinearFactor(btVector3(s.locks[0] ? 0 : 1, s.locks[1] ? 0 : 1, s.locks[2] ? 0 : 1));
  body.setAngularFactor(btVector3(s.locks[3] ? 0 : 1, s.locks[4] ? 0 : 1, s.locks[5] ? 0 : 1));
  if (s.isKinematic) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
  // Continuous collision for fast small bodies: swept when a step moves more than half its size.
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 ext = hi - lo;
  const float smallest = b.solids.empty() ? 0.0f : std::min({ext.x(), ext.y(), ext.z()});
  body.setCcdMotionThreshold(s.isKinematic ? 0.0f : smallest * 0.5f);
  body.setCcdSweptSphereRadius(smallest * 0.4f);
  body.updateInertiaTensor();

  world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  body.setGravity(s.useGravity && !s.isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
  b.inWorld = true;
  b.settings = SettingsOf(rb);
  b.changeSum = ChangeSum(t);
  b.dirty = false;
  if (!rb.hasStepPoses_) {
    rb.prevPosition_ = rb.currPosition_ = pos;
    rb.prevRotation_ = rb.currRotation_ = rot;
    rb.hasStepPoses_ = true;
  }
  for (ColliderEntry* e : b.triggers) PlaceTrigger(*e);
}

void Simulation::FlushDirty() {
  if (!anyDirty_) return;
  anyDirty_ = false;
  for (BodyEntry* b : bodies_)
    if (b->dirty) RebuildBody(*b);
}

BodyEntry* Simulation::Ready(RigidBody& rb) {
  BodyEntry* b = rb.entry_;
  if (!b) return nullptr;
  bodiesTouched_ = true;  // every read or change of a body comes through here
  if (b->dirty) RebuildBody(*b);
  if (ChangeSum(rb.transform()) != b->changeSum) TeleportBodyToPlacement(*b);
  return b;
}

// ---------------------------------------------------------------------------------------------
// Sync

void Simulation::TeleportBodyToPlacement(BodyEntry& b) {
  const Transform& t = b.rigidBody->transform();
  b.changeSum = ChangeSum(t);
  Vec3 p;
  Quat r;
  if (!WorldPose(t, p, r)) return;
  const btTransform wt = ToBt(p, r) * b.offset;
  b.body->setWorldTransform(wt);
  b.body->setInterpolationWorldTransform(wt);
  b.body->activate(true);
  if (b.inWorld) world_->updateSingleAabb(b.body.get());
  b.teleportStep = step_;
}

void Simulation::WriteBodyToPlacement(BodyEntry& b) {
  const btTransform pose = b.body->getWorldTransform() * b.offset.inverse();
  const Vec3 p = FromBt(pose.getOrigin());
  const Quat r = FromBt(pose.getRotation());
  if (!IsFinite(p) || !IsFiniteQuat(r)) {
    LogWarningOnce("physics.body.nonfinite",
                   "physics body of '" + b.rigidBody->object().name() +
                       "' reached a non-finite pose; its placement is kept");
    return;
  }
  Transform& t = b.rigidBody->transform();
  t.SetPositionAndRotation(p, r);
  b.changeSum = ChangeSum(t);
}

void Simulation::PlaceTrigger(ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  btTransform wt;
  if (e.body && e.body->inWorld && &t.object() == &e.body->rigidBody->object()) {
    // On the body's own object: follow the body itself, which may be ahead of its placement
    // (a kinematic body on its way to a MovePosition target).
    wt = e.body->body->getWorldTransform() * e.body->offset.inverse() *
         btTransform(btQuaternion::getIdentity(), ToBt(e.centerOffset));
  } else {
    Vec3 p;
    Quat r;
    if (!WorldPose(t, p, r)) return;
    wt = OffsetPose(p, r, e.centerOffset);
  }
  e.object->setWorldTransform(wt);
  e.object->setInterpolationWorldTransform(wt);
}

void Simulation::SyncStaticCollider(ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  e.changeSum = ChangeSum(t);
  Vec3 p;
  Quat r;
  if (!WorldPose(t, p, r)) return;
  e.object->setWorldTransform(OffsetPose(p, r, e.centerOffset));
  world_->updateSingleAabb(e.object.get());
  e.teleportStep = step_;
}

void Simulation::PreStep(float dt) {
  FlushDirty();
  // Nothing below moves a placement: one comparison tells whether any was moved since the last
  // step, and otherwise no body or static collider has to look at its own.
  const uint64_t placementChanges = placements_ ? placements_->placementChanges() : 0;
  const bool placementsMoved = placementChanges != comparedPlacementChanges_;
  comparedPlacementChanges_ = placementChanges;
  // Only bodies whose settings were set since the last step are compared.
  for (BodyEntry* b : settingsChanged_) {
    b->settingsChanged = false;
    if (!(b->settings == SettingsOf(*b->rigidBody))) RebuildBody(*b);
  }
  settingsChanged_.clear();
  // All asleep at the last step and untouched since (see bodiesTouched_): every body's entry is
  // as the last full look left it (not moved, not active, its velocity zero).
  const bool stillAsleep = !anyAwake_ && !bodiesTouched_ && !placementsMoved;
  bodiesTouched_ = false;
  anyAwake_ = false;
  for (BodyEntry* b : stillAsleep ? std::span<BodyEntry* const>() : std::span(bodies_)) {
    RigidBody& rb = *b->rigidBody;
    btRigidBody& body = *b->body;
    if (placementsMoved && ChangeSum(rb.transform()) != b->changeSum) TeleportBodyToPlacement(*b);
    b->moved = false;
    if (b->hasMovePosition || b->hasMoveRotation) {
      const btTransform current = body.getWorldTransform() * b->offset.inverse();
      const btVector3 p = b->hasMovePosition ? ToBt(b->movePosition) : current.getOrigin();
      const btQuaternion r = b->hasMoveRotation ? ToBt(b->moveRotation) : current.getRotation();
      const btTransform target = btTransform(r, p) * b->offset;
      body.setWorldTransform(target);
      // A kinematic body keeps its interpolation pose, so Bullet derives the velocity of the move.
      if (!b->settings.isKinematic) body.setInterpolationWorldTransform(target);
      body.activate(true);
      world_->updateSingleAabb(&body);
      b->hasMovePosition = b->hasMoveRotation = false;
      b->moved = true;
    }
    b->wasActive = body.isActive();
    anyAwake_ = anyAwake_ || b->wasActive;
    if (!b->settings.isKinematic && b->wasActive) {
      const float k = std::max(0.0f, 1.0f - std::max(0.0f, rb.drag) * dt);
      const float ka = std::max(0.0f, 1.0f - std::max(0.0f, rb.angularDrag) * dt);
      if (k != 1.0f) body.setLinearVelocity(body.getLinearVelocity() * k);
      if (ka != 1.0f) body.setAngularVelocity(body.getAngularVelocity() * ka);
    }
    b->preStepVelocity = FromBt(body.getLinearVelocity());
  }
  if (triggerObjects_ > 0)
    for (BodyEntry* b : bodies_)
      for (ColliderEntry* e : b->triggers) PlaceTrigger(*e);
  bool staticMoved = false;
  if (placementsMoved)
    for (ColliderEntry* e : statics_) {
      if (ChangeSum(e->collider->transform()) != e->changeSum) {
        SyncStaticCollider(*e);
        staticMoved = true;
      }
    }
  if (staticMoved) {
    anyAwake_ = true;
    // Sleeping bodies do not notice a static collider moving away: wake those it touched.
    pairs_.ForEach([&](ContactPair& p) {
      if (p.entryA->teleportStep == step_ || p.entryB->teleportStep == step_) {
        BulletObjectOf(*p.entryA)->activate();
        BulletObjectOf(*p.entryB)->activate();
      }
    });
  }
}

void Simulation::PostStep() {
  // Nothing awake: no body moved, and once each has copied its pose there is nothing to write.
  if (!anyAwake_ && posesSettled_) return;
  posesSettled_ = !anyAwake_;
  for (BodyEntry* b : bodies_) {
    RigidBody& rb = *b->rigidBody;
    rb.prevPosition_ = rb.currPosition_;
    rb.prevRotation_ = rb.currRotation_;
    const bool dynamicMoving = !b->settings.isKinematic && (b->wasActive || b->body->isActive());
    if (dynamicMoving || b->moved) WriteBodyToPlacement(*b);
    if (dynamicMoving || b->moved || b->teleportStep == step_) {
      const btTransform pose = b->body->getWorldTransform() * b->offset.inverse();
      const Vec3 p = FromBt(pose.getOrigin());
      const Quat r = FromBt(pose.getRotation());
      if (IsFinite(p) && IsFiniteQuat(r)) rb.currPosition_ = p, rb.currRotation_ = r;
    }
  }
}

void Simulation::PhysicsStep(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  ++step_;
  PreStep(dt);
  ClearTriggerManifolds();
  world_->stepSimulation(dt, 0, dt);
  PostStep();
  CollectContacts();
  Dispatch();
}

}  // namespace tinwing::physics_detail
