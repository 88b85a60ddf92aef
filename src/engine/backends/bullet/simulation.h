// The physics world on Bullet: keeps one Bullet object per rigid body and per static or trigger
// collider, keeps placements and bodies in sync, steps the world and turns Bullet's contact
// manifolds into collision and trigger events after each step.
//
// Layout in Bullet:
//   rigid body       -> btRigidBody; its solid colliders (own object and children without a rigid
//                       body of their own) are its shape: the shape itself for one collider, a
//                       compound for several, an empty shape for none;
//   static collider  -> btCollisionObject, static, asleep (costs nothing until something nears it);
//   trigger collider -> btCollisionObject without contact response: static when no rigid body is
//                       above it, otherwise kinematic, placed on its own object before each step.
// Drag is applied here (Bullet's damping stays 0): v *= max(0, 1 - drag * dt) before each step, so
// that a steady force F settles at F / (m * drag) exactly.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/backends/bullet/broadphase.h"
#include "engine/backends/bullet/contact_pairs.h"
#include "engine/backends/bullet/dynamics_world.h"
#include "engine/subsystem.h"
#include "platform/block_pool.h"
#include "platform/physics.h"

namespace tinwing {
class SceneGraph;
}

namespace tinwing::physics_detail {

struct BodyEntry;

// What a Bullet object's user pointer points at, told apart by its user index.
constexpr int kUserIndexCollider = 1;  // ColliderEntry: a static collider or a trigger
constexpr int kUserIndexBody = 2;      // BodyEntry

// What a collider's Bullet shape is built from. A switched-off collider keeps its shape, and
// switching it on again builds a new one only when one of these changed.
struct ShapeInputs {
  Collider::Shape kind = Collider::Shape::Box;
  Vec3 dims;   // box: size; sphere: (radius, 0, 0); capsule: (radius, height, direction)
  Vec3 scale;  // the placement's lossy scale
  bool operator==(const ShapeInputs&) const = default;
};

// Entries come and go with every spawned and removed copy: their memory is recycled.
struct ColliderEntry {
  static void* operator new(std::size_t size) { return block_pool::Take(size); }
  static void operator delete(void* p, std::size_t size) noexcept { block_pool::Give(p, size); }

  Collider* collider = nullptr;
  BodyEntry* body = nullptr;  // the body it moves with; nullptr when static
  std::unique_ptr<btCollisionShape> shape;
  ShapeInputs shapeInputs;  // what `shape` was built from
  // Own Bullet object: static colliders and triggers. Solid colliders of a body have none.
  std::unique_ptr<btCollisionObject> object;
  // The memory of the last Bullet object, out of the world, for the next time it needs one.
  std::unique_ptr<btCollisionObject> spareObject;
  std::size_t allSlot = 0;     // index in Simulation::allColliders_, or in parked_ while parked
  std::size_t staticSlot = 0;  // index in Simulation::statics_ (static colliders only)
  int childIndex = 0;          // index within the body's compound shape
  btTransform local;           // pose in the body's frame (solid colliders of a body)
  Vec3 centerOffset;           // center x scale, in the object's own axes
  uint32_t changeSum = 0;      // placement change counters along the parents at the last sync
  uint64_t teleportStep = 0;   // step in which it was last moved by hand
  bool trigger = false;
};

struct BodySettings {
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  bool locks[6] = {};
  bool operator==(const BodySettings&) const = default;
};

struct BodyEntry {
  static void* operator new(std::size_t size) { return block_pool::Take(size); }
  static void operator delete(void* p, std::size_t size) noexcept { block_pool::Give(p, size); }

  RigidBody* rigidBody = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> ownShape;    // compound shape (not a collider's)
  std::unique_ptr<btCollisionShape> emptyShape;  // while it has no solid collider; kept
  std::vector<ColliderEntry*> solids;
  std::vector<ColliderEntry*> triggers;
  btTransform offset;  // body frame relative to the object's frame
  BodySettings settings;
  uint32_t changeSum = 0;
  uint64_t teleportStep = 0;
  Vec3 preStepVelocity;
  Vec3 movePosition;
  Quat moveRotation;
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  bool dirty = true;  // shape or settings must be rebuilt before use
  bool inWorld = false;
  bool removing = false;         // leaving the simulation: no rebuilds
  bool wasActive = false;        // awake at the start of the current step
  bool settingsChanged = false;  // listed in Simulation::settingsChanged_
  bool moved = false;            // moved by MovePosition / MoveRotation in the current step
};

class Simulation final : public EngineSubsystem {
 public:
  Simulation();
  ~Simulation() override;
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // EngineSubsystem
  void PhysicsStep(float dt) override;
  void SceneUnloading() override;

  // Joining and leaving (from the component hooks). Enabled: joins now (a body's Bullet object is
  // built on first use or before the next step). Disabled / destroyed: leaves now.
  void BodyEnabled(RigidBody& rb);
  void BodyDisabled(RigidBody& rb);
  // A setting the body is built from was set (RigidBody's setters): compared before the next step.
  void BodySettingsChanged(RigidBody& rb);
  void BodyDestroyed(RigidBody& rb);
  // From a destructor that ran without the removal hooks (engine teardown): leaves without
  // looking at other objects, which may be gone already.
  void BodyDeleted(RigidBody& rb);
  void ColliderEnabled(Collider& c);
  void ColliderDisabled(Collider& c);
  void ColliderDestroyed(Collider& c);
  void ColliderDeleted(Collider& c);

  // Body operations (RigidBody forwards here while it is in the simulation). Each first brings
  // the body up to date with its placement and fields.
  Vec3 BodyPosition(RigidBody& rb);
  Quat BodyRotation(RigidBody& rb);
  void SetBodyPose(RigidBody& rb, const Vec3* p, const Quat* r);
  Vec3 BodyVelocity(RigidBody& rb);
  void SetBodyVelocity(RigidBody& rb, Vec3 v);
  Vec3 BodyAngularVelocity(RigidBody& rb);
  void SetBodyAngularVelocity(RigidBody& rb, Vec3 degreesPerSecond);
  void AddBodyForce(RigidBody& rb, Vec3 force, ForceMode mode);
  void AddBodyTorque(RigidBody& rb, Vec3 torque, ForceMode mode);
  void MoveBody(RigidBody& rb, const Vec3* p, const Quat* r);
  bool BodySleeping(RigidBody& rb);
  void WakeBody(RigidBody& rb);

  // Ignored collider pairs (see IgnoreCollision in physics.h).
  void SetIgnored(Collider& a, Collider& b, bool ignore);
  bool IsIgnored(const Collider& a, const Collider& b) const;
  // The simulation of `c`'s world, remembered on the collider; nullptr without physics.
  static Simulation* ForCollider(Collider& c);

  // World gravity (m/s^2), default (0, -9.81, 0).
  void SetGravity(Vec3 g);
  Vec3 gravity() const { return gravity_; }
  // Steps taken so far.
  uint64_t stepCount() const { return step_; }
  // Bullet objects in the world (tests and benches).
  int objectCount() const { return world_->getNumCollisionObjects(); }
  // Contact manifolds Bullet holds, predictive ones included (tests).
  int manifoldCount() const { return dispatcher_->getNumManifolds(); }
  // Overlapping pairs in the broadphase's cache (tests).
  int pairCount() const { return broadphase_->getOverlappingPairCache()->getNumOverlappingPairs(); }

  // Used by the broadphase filter.
  bool PairWanted(const btCollisionObject* a, const btCollisionObject* b) const;

 private:
  struct Filter : btOverlapFilterCallback {
    const Simulation* sim = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  // A manifold point, in the order of its pair (a < b): point on a, point on b, normal on b
  // pointing towards a.
  struct RawContact {
    const Collider* a;
    const Collider* b;
    btVector3 onA, onB, normalBToA;
  };
  enum class EventKind : uint8_t { Collision, TriggerEnter, TriggerLeave };
  struct Event {
    EventKind kind;
    Collider* a;
    Collider* b;
    Vec3 velocityA, velocityB;  // of their bodies before the step (zero when static)
    uint32_t firstContact = 0;  // into eventContacts_
    uint32_t contactCount = 0;
  };

  BodyEntry* NearestBody(const SceneObject& object) const;
  void AttachCollider(ColliderEntry& e, BodyEntry* body);
  // Takes a collider out of its arrangement; a body losing a solid collider is rebuilt at once.
  void DetachCollider(ColliderEntry& e);
  void RemoveCollider(Collider& c);
  // Takes a switched-off collider out of the world, keeping its entry on the collider.
  void ParkCollider(Collider& c);
  void RemoveBody(RigidBody& rb);
  void RebuildBody(BodyEntry& b);
  BodyEntry* Ready(RigidBody& rb);  // the entry, rebuilt if dirty; nullptr when not in the world
  void FlushDirty();
  void PreStep(float dt);
  void PostStep();
  void ClearTriggerManifolds();
  void CollectContacts();
  void Dispatch();
  void DispatchCollision(Collider& self, Collider& other, const Event& ev, bool selfIsA);
  template <class F>
  void ForEachListener(Collider& c, F&& f);
  void SyncStaticCollider(ColliderEntry& e);
  void PlaceTrigger(ColliderEntry& e);
  void TeleportBodyToPlacement(BodyEntry& b);
  void WriteBodyToPlacement(BodyEntry& b);
  void RejoinObject(btCollisionObject* o);
  btCollisionObject* BulletObjectOf(const ColliderEntry& e) const;
  ColliderEntry* EntryAt(const btCollisionObject* o, int childIndex) const;
  bool Moving(const ColliderEntry& e) const;
  void RemoveAllEntries();
  // A cleared entry for `c`: a spare one (preferably with a shape built from `inputs`) or new.
  ColliderEntry* TakeEntry(Collider& c, const ShapeInputs& inputs);
  // Keeps a removed entry (out of every list) as a spare, or deletes it.
  void RetireEntry(ColliderEntry* e);
  void ListCollider(ColliderEntry* e);
  void UnlistCollider(ColliderEntry* e);
  void UnparkEntry(ColliderEntry* e);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<Broadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<DynamicsWorld> world_;
  Filter filter_;
  Vec3 gravity_{0, -9.81f, 0};

  std::vector<BodyEntry*> bodies_;           // in the simulation; owned
  std::vector<BodyEntry*> settingsChanged_;  // bodies whose settings were set since the step
  // Static solid and static trigger colliders. Both lists are unordered: an entry knows its
  // index, and leaving moves the last entry into its place.
  std::vector<ColliderEntry*> statics_;
  std::vector<ColliderEntry*> allColliders_;  // every collider entry in the world; owned
  std::vector<ColliderEntry*> parked_;        // entries of switched-off colliders; owned, unordered
  // Entries of removed colliders with their shapes and Bullet objects, for the next colliders to
  // join: copies of the same templates come and go all the time. Owned.
  std::vector<ColliderEntry*> spareEntries_;
  std::vector<ColliderEntry*> removedScratch_;  // colliders of the body being removed
  // Every body and collider that points at this simulation is told when it goes first. Bodies
  // are all in knownBodies_; colliders with an entry (in the world or parked) are found through
  // it, and knownColliders_ holds the others: those reached through ForCollider or SetIgnored, and
  // those whose entries were dropped with the scene.
  template <class T>
  using KnownSet =
      std::unordered_set<T*, std::hash<T*>, std::equal_to<T*>, block_pool::Allocator<T*>>;
  KnownSet<RigidBody> knownBodies_;
  KnownSet<Collider> knownColliders_;
  std::vector<std::pair<const Collider*, const Collider*>> ignored_;  // ordered by address
  bool anyDirty_ = false;
  int triggerObjects_ = 0;  // trigger colliders in the world
  // Some body was awake at the start of this step (moved, woken or teleported ones are), or a
  // static collider was moved by hand.
  bool anyAwake_ = true;
  // Every body's two step poses are equal and current: set by a step with nothing awake.
  bool posesSettled_ = false;
  // Something may have woken, moved or changed a body since the last step looked at every body:
  // set by every way in (Ready, bodies and colliders joining or leaving, rebuilds, gravity, a
  // static collider moved). Bullet itself wakes nobody in a world that is all asleep, so while
  // this stays false after a step with nothing awake, PreStep looks at no body.
  bool bodiesTouched_ = true;
  uint64_t step_ = 0;
  // The scene graph of the bodies and colliders (known once the first joins), and its placement
  // change count when the last step compared placements: while it stays the same, no body or
  // collider was moved by hand and PreStep compares none.
  const SceneGraph* placements_ = nullptr;
  uint64_t comparedPlacementChanges_ = 0;

  ContactPairs pairs_;
  std::vector<Event> events_;
  std::vector<RawContact> rawContacts_;    // points of pairs that were not touching before
  std::vector<RawContact> eventContacts_;  // points of this step's collision events
  Collision collision_;                    // reused for every OnCollision call
  bool quiet_ = false;  // leaving from a destructor: no rebuilds, no re-attaching
  // The described types of the components looked for among an object's (fetched once).
  const TypeDesc* bodyType_ = nullptr;
  const TypeDesc* colliderType_ = nullptr;
};

}  // namespace tinwing::physics_detail
