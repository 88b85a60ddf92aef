// Rigid-body physics: bodies, colliders, forces, contacts and trigger volumes.
// Implemented in engine/backends/bullet/ (InterpolatedPose in platform/physics.cpp).
//
// A `RigidBody` makes its object move under forces, gravity and contacts. Colliders give shapes:
// a collider belongs to the nearest rigid body on its own object or a parent; a collider with no
// rigid body above it is static (it never moves by itself, but follows its placement when that is
// moved by hand). A trigger collider (`isTrigger`) reports overlaps instead of pushing back.
//
// Placements and bodies stay in sync both ways: before each fixed step a placement that was moved
// by hand (or whose parent moved) moves its body there, keeping its velocity; after each step every
// moving body writes its pose back to its placement.
//
// A collider's shape fields (size, radius, height, direction, center, isTrigger) and its object's
// scale are read when it joins the world (when it is enabled and its object active): to change
// them later, switch the collider off and on. A rigid body's drag is read before every step, and
// its other settings (set through their setters) at the next step. Colliders find their rigid body
// when they join; re-parenting an object under another body takes effect when its colliders are
// switched off and on. A rigid body with no solid collider moves under forces and gravity but
// touches nothing.
//
// A destroyed object (World::Destroy) receives no further events, though it still takes part in
// contacts until it is removed at the end of the frame.
//
// Events, after each fixed step (see component.h for the frame order), go to every enabled
// component of both objects involved (and of the rigid body's object when the collider sits on a
// child of it):
//   OnCollision(const Collision&)  once, when two solid colliders begin to touch (at least one of
//                                  them on a non-kinematic rigid body);
//   OnTriggerEnter(Collider& other) / OnTriggerLeave(Collider& other)
//                                  when a trigger and another collider begin / stop overlapping,
//                                  provided at least one of the two has a rigid body (a static
//                                  trigger does not notice static colliders).
// A switched-off collider (Component::SetEnabled(false), or its object inactive) leaves the world
// at once: it touches nothing and produces no events, and a pair it was part of ends silently
// (no OnTriggerLeave).
//
// Units: metres, kilograms, seconds; angles in degrees; angular velocity in degrees per second.
// Non-finite forces, velocities and positions are ignored (and logged once).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace tinwing {

class SceneObject;
class RigidBody;
class Collider;

// How AddForce / AddTorque interpret their vector.
enum class ForceMode : int {
  Force,           // newtons, applied over the next step (divided by mass)
  VelocityChange,  // metres per second, added at once, independent of mass
  Acceleration,    // metres per second squared, over the next step, independent of mass
  Impulse,         // newton-seconds, added at once (divided by mass)
};
template <>
struct EnumNames<ForceMode> {
  static constexpr const char* names[] = {"Force", "VelocityChange", "Acceleration", "Impulse",
                                          nullptr};
};

namespace physics_detail {
struct BodyEntry;      // engine-side state of a body in the simulation
struct ColliderEntry;  // engine-side state of a collider in the simulation
class Simulation;      // the engine's physics world
}  // namespace physics_detail

// A body that moves under forces, gravity and contacts (or, when kinematic, only where it is put).
class RigidBody : public Component {
 public:
  static constexpr const char* kTypeName = "RigidBody";

  float drag = 0;             // per second: each step v *= max(0, 1 - drag * dt); >= 0
  float angularDrag = 0.05f;  // per second, the same law for the angular velocity; >= 0

  // Mass, gravity, kinematic and the axis locks make up the body in the simulation. They are
  // changed through their setters (content sets them by the field names "mass", "useGravity",
  // "isKinematic", "lockPositionX" ...), so that a step looks only at bodies that changed; a
  // change takes effect at the next step.
  float mass() const { return mass_; }  // kilograms, > 0
  void SetMass(float kilograms);
  bool useGravity() const { return useGravity_; }  // gravity (0, -9.81, 0) m/s^2 acts on it
  void SetUseGravity(bool on);
  // Moved only by its placement, SetPosition and MovePosition; pushes dynamic bodies, is never
  // pushed, and ignores forces.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  // Locks motion along world axes (position) or turning about world axes (rotation).
  bool lockPositionX() const { return lockPositionX_; }
  bool lockPositionY() const { return lockPositionY_; }
  bool lockPositionZ() const { return lockPositionZ_; }
  bool lockRotationX() const { return lockRotationX_; }
  bool lockRotationY() const { return lockRotationY_; }
  bool lockRotationZ() const { return lockRotationZ_; }
  void SetPositionLocks(bool x, bool y, bool z);
  void SetRotationLocks(bool x, bool y, bool z);

  static void Describe(TypeBuilder<RigidBody>& b);
  std::string CheckFields() const override;

  // Pose of the body (world). While the body is not in the simulation these read and write the
  // placement. Setting teleports the body and its placement at once, keeping the velocity.
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat r);

  // Linear velocity (m/s, world axes) and angular velocity (degrees/s about world axes). Zero
  // while the body is out of the simulation; a body that rejoins (switched on again, object
  // reactivated) starts at rest.
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 degreesPerSecond);

  // Adds a force in world axes (AddForce) or the body's own axes (AddRelativeForce). Continuous
  // modes act over the next step only; call them every step for a steady force.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Torque about world axes: newton-metres for Force; degrees/s for VelocityChange.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // Moves the body to `p` / turns it to `r` during the next step. A kinematic body travels there
  // with the matching velocity (so it pushes what it meets, and triggers see it sweep); a dynamic
  // body is placed there and keeps its velocity.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat r);

  // A body at rest falls asleep and costs nothing; forces, velocity changes and contacts wake it.
  bool sleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~RigidBody() override;

  // Poses after the last two steps, for drawing between them (see InterpolatedPose).
  Vec3 previousStepPosition() const { return prevPosition_; }
  Quat previousStepRotation() const { return prevRotation_; }
  Vec3 lastStepPosition() const { return currPosition_; }
  Quat lastStepRotation() const { return currRotation_; }
  bool hasStepPoses() const { return hasStepPoses_; }

 private:
  friend class physics_detail::Simulation;
  void SettingsChanged();
  float mass_ = 1;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool lockPositionX_ = false, lockPositionY_ = false, lockPositionZ_ = false;
  bool lockRotationX_ = false, lockRotationY_ = false, lockRotationZ_ = false;
  physics_detail::Simulation* sim_ = nullptr;   // set while known to a simulation
  physics_detail::BodyEntry* entry_ = nullptr;  // set while in the simulation
  Vec3 prevPosition_, currPosition_;
  Quat prevRotation_, currRotation_;
  bool hasStepPoses_ = false;
};

// Base of every collider shape.
class Collider : public Component {
 public:
  static constexpr const char* kTypeName = "Collider";

  Vec3 center;             // offset of the shape in the object's own axes (scaled with it)
  bool isTrigger = false;  // reports overlaps (OnTriggerEnter / OnTriggerLeave), never pushes

  static void Describe(TypeBuilder<Collider>& b);

  // The rigid body this collider moves with (nearest on its object or a parent), or nullptr when
  // it is static. Valid while the collider is in the simulation.
  RigidBody* attachedRigidBody() const;
  // True while the collider takes part in the simulation (enabled, active, a physics world
  // present).
  bool inSimulation() const { return entry_ != nullptr; }

  // Which kind of shape this is.
  enum class Shape { Box, Sphere, Capsule };
  virtual Shape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Collider() override;

 private:
  friend class physics_detail::Simulation;
  physics_detail::Simulation* sim_ = nullptr;       // set while known to a simulation
  physics_detail::ColliderEntry* entry_ = nullptr;  // set while in the simulation
  // Kept while switched off (with its built shape), so that switching on again is cheap.
  physics_detail::ColliderEntry* parked_ = nullptr;
};

// A box of `size` (metres, in the object's own axes, times its scale), centred on `center`.
class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  using DescribedBase = Collider;
  Vec3 size = Vec3::One();  // each > 0
  static void Describe(TypeBuilder<BoxCollider>& b);
  std::string CheckFields() const override;
  Shape shape() const override { return Shape::Box; }
};

// A sphere of `radius` (metres, times the largest of the object's scale axes).
class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  using DescribedBase = Collider;
  float radius = 0.5f;  // > 0
  static void Describe(TypeBuilder<SphereCollider>& b);
  std::string CheckFields() const override;
  Shape shape() const override { return Shape::Sphere; }
};

// The axis a capsule's length runs along, in the object's own axes.
enum class CapsuleDirection : int { X, Y, Z };
template <>
struct EnumNames<CapsuleDirection> {
  static constexpr const char* names[] = {"X", "Y", "Z", nullptr};
};

// A capsule `height` long end to end (including the rounded caps) and `radius` thick.
class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  using DescribedBase = Collider;
  float radius = 0.5f;  // > 0
  float height = 2;     // > 0; below 2 * radius the capsule is a sphere
  CapsuleDirection direction = CapsuleDirection::Y;
  static void Describe(TypeBuilder<CapsuleCollider>& b);
  std::string CheckFields() const override;
  Shape shape() const override { return Shape::Capsule; }
};

// One point where two colliders touch, seen from `thisCollider`'s side.
struct ContactPoint {
  Vec3 point;   // world position, on the surface of `otherCollider`
  Vec3 normal;  // unit, world: points from the other collider towards this one (out of the
                // surface that was hit)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision as one of the two objects sees it. Valid only during the OnCollision call.
struct Collision {
  SceneObject* other = nullptr;        // the object of the other collider
  Collider* collider = nullptr;        // the other collider
  RigidBody* rigidbody = nullptr;      // the other collider's rigid body, nullptr when static
  std::vector<ContactPoint> contacts;  // at least one
  Vec3 relativeVelocity;               // this body's velocity minus the other's, just before impact
};

// Stops (or, with ignore false, resumes) contacts and events between two colliders. Lasts while
// both colliders exist. Colliders of one rigid body move as one: ignoring one of them ignores
// that body against the other collider.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool IsCollisionIgnored(const Collider& a, const Collider& b);

// Where a moving body's object should be drawn: between its poses after the last two steps, by
// `alpha` (0 = the older, 1 = the latest; the engine passes it to Render). False when the object
// has no rigid body in the simulation (draw its placement as it is).
bool InterpolatedPose(const SceneObject& object, float alpha, Vec3& position, Quat& rotation);

}  // namespace tinwing
