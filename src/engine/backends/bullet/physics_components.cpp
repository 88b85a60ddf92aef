// The physics components of platform/physics.h: their content fields, checks and operations.
// Each operation forwards to the simulation while the component is in it, and otherwise falls
// back to the placement (pose) or does nothing (velocity, forces).
#include <cmath>
#include <string>

#include "engine/backends/bullet/simulation.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tinwing {

using physics_detail::Simulation;

namespace {
// An empty result means the value passed. NaN fails because every comparison with it is false, and
// infinity fails the isfinite test.
std::string MustBePositive(const char* field, float v) {
  if (v > 0 && std::isfinite(v)) return {};
  return std::string(field) + ": must be > 0";
}
std::string MustNotBeNegative(const char* field, float v) {
  if (v >= 0 && std::isfinite(v)) return {};
  return std::string(field) + ": must be >= 0";
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// RigidBody

void RigidBody::Describe(TypeBuilder<RigidBody>& b) {
  // Content and copies assign these before the body joins a simulation, which reads them then.
  b.Field<&RigidBody::mass_>("mass")
      .Field<&RigidBody::drag>("drag")
      .Field<&RigidBody::angularDrag>("angularDrag")
      .Field<&RigidBody::useGravity_>("useGravity")
      .Field<&RigidBody::isKinematic_>("isKinematic")
      .Field<&RigidBody::lockPositionX_>("lockPositionX")
      .Field<&RigidBody::lockPositionY_>("lockPositionY")
      .Field<&RigidBody::lockPositionZ_>("lockPositionZ")
      .Field<&RigidBody::lockRotationX_>("lockRotationX")
      .Field<&RigidBody::lockRotationY_>("lockRotationY")
      .Field<&RigidBody::lockRotationZ_>("lockRotationZ");
}

// Only queues the change: the next step compares the settings and rebuilds the body if they
// differ, so three setters in a row lead to one rebuild. Without an entry nothing is lost, as the
// fields are read when the body is built.
void RigidBody::SettingsChanged() {
  if (sim_ && entry_) sim_->BodySettingsChanged(*this);
}

void RigidBody::SetMass(float kilograms) {
  mass_ = kilograms;
  SettingsChanged();
}

void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  SettingsChanged();
}

void RigidBody::SetKinematic(bool on) {
  isKinematic_ = on;
  SettingsChanged();
}

void RigidBody::SetPositionLocks(bool x, bool y, bool z) {
  lockPositionX_ = x, lockPositionY_ = y, lockPositionZ_ = z;
  SettingsChanged();
}

void RigidBody::SetRotationLocks(bool x, bool y, bool z) {
  lockRotationX_ = x, lockRotationY_ = y, lockRotationZ_ = z;
  SettingsChanged();
}

std::string RigidBody::CheckFields() const {
  if (auto e = MustBePositive("mass", mass_); !e.empty()) return e;
  if (auto e = MustNotBeNegative("drag", drag); !e.empty()) return e;
  return MustNotBeNegative("angularDrag", angularDrag);
}

// The simulation is looked up once and kept in sim_; entry_ is set by BodyEnabled and decides
// whether the calls below reach the simulation.
void RigidBody::OnEnable() {
  if (!sim_) {
    sim_ = world().Subsystem<Simulation>();
    if (!sim_) return;  // no physics installed: the body stays a plain placement
  }
  sim_->BodyEnabled(*this);
}

// Drops the entry but keeps sim_, so the body can be enabled again without another lookup.
void RigidBody::OnDisable() {
  if (sim_) sim_->BodyDisabled(*this);
}

// BodyDestroyed also clears sim_, which leaves the destructor nothing to do.
void RigidBody::OnDestroy() {
  if (sim_) sim_->BodyDestroyed(*this);
}

// Covers a body deleted while sim_ is still set. The simulation's own destructor clears sim_ in
// the bodies it knows, so either side may go first.
RigidBody::~RigidBody() {
  if (sim_) sim_->BodyDeleted(*this);
}

// A set entry_ implies a set sim_, so testing entry_ is enough here and below. The const_cast is
// needed because the simulation takes a mutable body.
Vec3 RigidBody::position() const {
  if (entry_) return sim_->BodyPosition(const_cast<RigidBody&>(*this));
  return transform().position();
}

Quat RigidBody::rotation() const {
  if (entry_) return sim_->BodyRotation(const_cast<RigidBody&>(*this));
  return transform().rotation();
}

// Without an entry, a non-finite position is dropped and the placement keeps its old one.
void RigidBody::SetPosition(Vec3 p) {
  if (entry_)
    sim_->SetBodyPose(*this, &p, nullptr);
  else if (IsFinite(p))
    transform().SetPosition(p);
}

void RigidBody::SetRotation(Quat r) {
  if (entry_)
    sim_->SetBodyPose(*this, nullptr, &r);
  else
    transform().SetRotation(NormalizeQuat(r));
}

Vec3 RigidBody::velocity() const {
  return entry_ ? sim_->BodyVelocity(const_cast<RigidBody&>(*this)) : Vec3::Zero();
}

void RigidBody::SetVelocity(Vec3 v) {
  if (entry_) sim_->SetBodyVelocity(*this, v);
}

Vec3 RigidBody::angularVelocity() const {
  return entry_ ? sim_->BodyAngularVelocity(const_cast<RigidBody&>(*this)) : Vec3::Zero();
}

void RigidBody::SetAngularVelocity(Vec3 degreesPerSecond) {
  if (entry_) sim_->SetBodyAngularVelocity(*this, degreesPerSecond);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  if (entry_) sim_->AddBodyForce(*this, force, mode);
}

// Turns the force from the body's axes into world axes: after a half turn about y, (0, 0, 1) is
// applied as (0, 0, -1).
void RigidBody::AddRelativeForce(Vec3 force, ForceMode mode) {
  if (entry_) sim_->AddBodyForce(*this, rotation() * force, mode);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (entry_) sim_->AddBodyTorque(*this, torque, mode);
}

// Inside the simulation a move target waits for the next step, which applies and clears it.
// Without an entry there is no step to wait for, so the placement changes at once.
void RigidBody::MovePosition(Vec3 p) {
  if (entry_)
    sim_->MoveBody(*this, &p, nullptr);
  else if (IsFinite(p))
    transform().SetPosition(p);
}

void RigidBody::MoveRotation(Quat r) {
  if (entry_)
    sim_->MoveBody(*this, nullptr, &r);
  else
    transform().SetRotation(NormalizeQuat(r));
}

bool RigidBody::sleeping() const {
  return entry_ ? sim_->BodySleeping(const_cast<RigidBody&>(*this)) : false;
}

void RigidBody::WakeUp() {
  if (entry_) sim_->WakeBody(*this);
}

// ---------------------------------------------------------------------------------------------
// Colliders

void Collider::Describe(TypeBuilder<Collider>& b) {
  // The centre is multiplied by the placement's scale when the collider joins: a y of 0.5 at scale
  // 2 becomes an offset of 1 m.
  b.Field<&Collider::center>("center").Field<&Collider::isTrigger>("isTrigger");
}

// Null for a collider outside the simulation and for a static one, which has an entry but no body.
RigidBody* Collider::attachedRigidBody() const {
  return entry_ && entry_->body ? entry_->body->rigidBody : nullptr;
}

void Collider::OnEnable() {
  if (!sim_) {
    sim_ = world().Subsystem<Simulation>();
    if (!sim_) return;
  }
  sim_->ColliderEnabled(*this);
}

// Unless the collider is being removed, its entry is parked with its shape, and enabling it again
// reuses that shape if kind, dimensions and scale are unchanged.
void Collider::OnDisable() {
  if (sim_) sim_->ColliderDisabled(*this);
}

// Also forgets the ignored pairs naming this collider, so that no stale pointer stays in that
// list.
void Collider::OnDestroy() {
  if (sim_) sim_->ColliderDestroyed(*this);
}

// The derived part is already destroyed here, so its size or radius must not be read. The quiet
// removal only marks an attached body for a later rebuild.
Collider::~Collider() {
  if (sim_) sim_->ColliderDeleted(*this);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& b) { b.Field<&BoxCollider::size>("size"); }

std::string BoxCollider::CheckFields() const {
  // The negated test also rejects NaN, which a plain size.x <= 0 would let through.
  if (!(size.x > 0 && size.y > 0 && size.z > 0) || !IsFinite(size)) return "size: must be > 0";
  return {};
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& b) {
  b.Field<&SphereCollider::radius>("radius");
}

std::string SphereCollider::CheckFields() const { return MustBePositive("radius", radius); }

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& b) {
  b.Field<&CapsuleCollider::radius>("radius")
      .Field<&CapsuleCollider::height>("height")
      .Field<&CapsuleCollider::direction>("direction");
}

// Height includes both end caps: radius 0.5 and height 2 leave a cylinder of 1. A height of at
// most twice the radius passes too and is built as a sphere.
std::string CapsuleCollider::CheckFields() const {
  if (auto e = MustBePositive("radius", radius); !e.empty()) return e;
  return MustBePositive("height", height);
}

// ---------------------------------------------------------------------------------------------
// Free functions

void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // Does nothing unless both colliders belong to the same simulation, so a request made before
  // they have one is not remembered.
  Simulation* s = Simulation::ForCollider(a);
  if (s && Simulation::ForCollider(b) == s) s->SetIgnored(a, b, ignore);
}

bool IsCollisionIgnored(const Collider& a, const Collider& b) {
  Simulation* s = Simulation::ForCollider(const_cast<Collider&>(a));
  return s && s->IsIgnored(a, b);
}

}  // namespace tinwing
