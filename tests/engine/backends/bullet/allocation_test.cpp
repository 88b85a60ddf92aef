// The physics step allocates nothing once a scene has run through its situations once: resting
// and falling bodies, contacts that begin again and again, triggers entered and left.
#include "engine/backends/bullet/physics_fixture.h"
#include "support/allocation_counter.h"

namespace tinwing::test {
namespace {

// Counts events without storing them (storing would allocate in the test, not the engine).
struct Counter : Component {
  static constexpr const char* kTypeName = "TestPhysicsCounter";
  int collisions = 0, enters = 0, leaves = 0;
  void OnCollision(const Collision& c) override { collisions += c.contacts.empty() ? 0 : 1; }
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerLeave(Collider&) override { ++leaves; }
};

using AllocationTest = PhysicsTest;

TEST_F(AllocationTest, SteadyStepsAllocateNothing) {
  StaticBox("ground", {0, -0.5f, 0}, {200, 1, 200});
  for (int i = 0; i < 300; ++i) {
    RigidBody& rb = Body("box",
                         {static_cast<float>(i % 20) * 1.5f - 15, 0.5f + (i / 20) * 1.1f,
                          static_cast<float>(i / 20) * 0.1f},
                         1, /*gravity=*/true);
    rb.drag = 0.1f;
  }
  // A ball dropped again every 40 steps: a collision that begins again and again.
  RigidBody& ball = Body<SphereCollider>("ball", {40, 2, 0}, 1, /*gravity=*/true);
  Counter& ballEvents = *ball.object().Add<Counter>();
  // A kinematic trigger that sweeps to and fro over two static triggers and a crate.
  StaticBox("coin1", {-40, 1, 2}, {1, 1, 1}, /*trigger=*/true);
  StaticBox("coin2", {-40, 1, 6}, {1, 1, 1}, /*trigger=*/true);
  StaticBox("crate", {-40, 1, 10}, {1, 1, 1});
  SceneObject& sweeper = Object("sweeper", {-40, 1, 0});
  RigidBody* kinematic = sweeper.Add<RigidBody>();
  kinematic->SetKinematic(true);
  SphereCollider* field = sweeper.Add<SphereCollider>();
  field->isTrigger = true;
  field->SetEnabled(false);
  field->SetEnabled(true);
  Counter& sweepEvents = *sweeper.Add<Counter>();

  const float dt = 0.02f;
  int step = 0;
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i, ++step) {
      const int phase = step % 80;
      if (step % 40 == 0) {
        ball.SetPosition({40, 2, 0});
        ball.SetVelocity({0, 0, 0});
      }
      const float z = phase < 40 ? phase * 0.3f : (80 - phase) * 0.3f;
      sweeper.transform().SetPosition({-40, 1, z});
      ball.AddForce({0, 0, 0.5f});
      physics_detail::StepOnce(world(), dt);
    }
  };
  run(400);  // first pass through every situation: pools and arrays reach their size
  const int collisionsBefore = ballEvents.collisions, entersBefore = sweepEvents.enters;
  long long allocations = 0;
  {
    AllocationCounter counter;
    run(400);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // The measured steps did see the events they should.
  EXPECT_EQ(ballEvents.collisions - collisionsBefore, 10);
  EXPECT_EQ(sweepEvents.enters - entersBefore, 5 * 3 * 2);
  EXPECT_EQ(sweepEvents.leaves, sweepEvents.enters);
}

TEST_F(AllocationTest, CollidersJoiningAndLeavingAllocateNothingOnceWarm) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "nothing is recycled under AddressSanitizer";
#endif
  // Rows of pickups as a spawner makes them: a few static triggers per frame, each removed at the
  // end of its frame, next to a body resting on a static floor. The simulation's entries and sets
  // and the scene's objects and components are all reused once the first rows have been through.
  StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
  Body("crate", {0, 0.5f, 0}, 1, /*gravity=*/true);
  auto rows = [&](int count) {
    for (int row = 0; row < count; ++row) {
      for (int i = 0; i < 5; ++i) {
        SceneObject& coin = Object("coin", {static_cast<float>(i) * 2, 1, 5});
        coin.Add<SphereCollider>()->isTrigger = true;
        world().Destroy(coin);
      }
      Steps(1);
    }
  };
  rows(20);
  const int objects = physics_detail::BulletObjectCount(world());
  long long allocations = 0;
  {
    AllocationCounter counter;
    rows(40);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(physics_detail::BulletObjectCount(world()), objects) << "every coin left the world";
}

}  // namespace
}  // namespace tinwing::test
