// A headless engine with physics for the physics tests, a probe component that records every
// contact and trigger event of its object, and helpers to build bodies and step exact numbers of
// fixed steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/backends/bullet/simulation_access.h"
#include "harness/harness.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tinwing::test {

// Records what the physics engine reports to its object.
struct Probe : Component {
  static constexpr const char* kTypeName = "TestPhysicsProbe";
  struct Hit {
    std::string other;  // name of the other collider's object
    std::vector<ContactPoint> contacts;
    Vec3 relativeVelocity;
    RigidBody* rigidbody = nullptr;
  };
  std::vector<Hit> collisions;
  std::vector<std::string> enters, leaves;  // names of the other colliders' objects
  std::function<void(Probe&)> onStep;
  std::function<void(Probe&, const Collision&)> onCollision;

  void OnPhysicsStep() override {
    if (onStep) onStep(*this);
  }
  void OnCollision(const Collision& c) override {
    collisions.push_back({c.other->name(), c.contacts, c.relativeVelocity, c.rigidbody});
    if (onCollision) onCollision(*this, c);
  }
  void OnTriggerEnter(Collider& other) override { enters.push_back(other.object().name()); }
  void OnTriggerLeave(Collider& other) override { leaves.push_back(other.object().name()); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static HarnessOptions Options() {
    HarnessOptions o;
    o.installGame = false;
    o.installAudio = false;
    return o;
  }
  PhysicsTest() : h(Options()) {}

  World& world() { return h.world(); }
  uint64_t StepCount() { return physics_detail::StepCount(world()); }

  // Runs frames of one fixed step's length until exactly `steps` more fixed steps have run.
  void Steps(int steps) {
    const uint64_t target = StepCount() + steps;
    const float dt = world().time().fixedDeltaTime();
    for (int guard = 0; StepCount() < target && guard < steps * 3 + 10; ++guard) h.Step(1, dt);
    ASSERT_EQ(StepCount(), target);
  }
  void Seconds(float s) { Steps(static_cast<int>(s / world().time().fixedDeltaTime() + 0.5f)); }

  SceneObject& Object(const std::string& name, Vec3 position) {
    SceneObject& o = world().CreateObject(name);
    o.transform().SetPosition(position);
    return o;
  }
  // A body without gravity or drag unless changed, with a unit box (or the given collider).
  template <class C = BoxCollider>
  RigidBody& Body(const std::string& name, Vec3 position, float mass = 1, bool gravity = false) {
    SceneObject& o = Object(name, position);
    o.Add<C>();
    RigidBody* rb = o.Add<RigidBody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    rb->angularDrag = 0;
    return *rb;
  }
  BoxCollider& StaticBox(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
    SceneObject& o = Object(name, position);
    BoxCollider* b = o.Add<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    // Size and trigger flag are read when the collider joins: re-join with the values set.
    b->SetEnabled(false);
    b->SetEnabled(true);
    return *b;
  }
  static Probe& ProbeOn(SceneObject& o) { return *o.Add<Probe>(); }

  Harness h;
};

inline void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace tinwing::test
