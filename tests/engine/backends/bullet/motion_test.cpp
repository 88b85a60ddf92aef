// Forces, velocity changes, drag, and keeping placements and bodies in sync.
#include <cmath>
#include <functional>

#include "engine/backends/bullet/physics_fixture.h"

namespace tinwing::test {
namespace {

using MotionTest = PhysicsTest;

TEST_F(MotionTest, SteadyForceSettlesAtForceOverMassTimesDrag) {
  struct Case {
    float mass, drag;
    Vec3 force;
    bool ownAxes;
  };
  const Case cases[] = {
      {1, 1, {0, 0, 10}, false},
      {4, 0.5f, {6, 0, 0}, false},
      {0.5f, 2, {0, -3, 0}, false},
      // Own axes: the body is turned 90 degrees about y, so its forward is world +x.
      {2, 1.5f, {0, 0, 9}, true},
  };
  for (const Case& c : cases) {
    RigidBody& rb = Body("pushed", {0, 0, 0}, c.mass);
    rb.drag = c.drag;
    if (c.ownAxes) rb.SetRotation(FromEuler({0, 90, 0}));
    ProbeOn(rb.object()).onStep = [&rb, c](Probe&) {
      if (c.ownAxes)
        rb.AddRelativeForce(c.force);
      else
        rb.AddForce(c.force);
    };
    Seconds(12.0f / c.drag);  // twelve time constants
    Vec3 expected = c.force / (c.mass * c.drag);
    if (c.ownAxes) expected = {expected.z, 0, 0};
    const Vec3 v = rb.velocity();
    EXPECT_NEAR((v - expected).Length(), 0, 0.01f * expected.Length())
        << "mass " << c.mass << " drag " << c.drag << ": v = " << v.x << "," << v.y << "," << v.z;
    world().Destroy(rb.object());
    h.Step();
  }
}

TEST_F(MotionTest, ForceModesScaleByMassOrNot) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedSpeed;  // after one step of 0.02 s with (0, 0, 5)
  };
  const Case cases[] = {
      {ForceMode::VelocityChange, 1, 5},   {ForceMode::VelocityChange, 10, 5},
      {ForceMode::Impulse, 1, 5},          {ForceMode::Impulse, 10, 0.5f},
      {ForceMode::Acceleration, 10, 0.1f}, {ForceMode::Force, 10, 0.01f},
  };
  for (const Case& c : cases) {
    RigidBody& rb = Body("kicked", {0, 0, 0}, c.mass);
    bool done = false;
    ProbeOn(rb.object()).onStep = [&](Probe&) {
      if (!done) rb.AddForce({0, 0, 5}, c.mode);
      done = true;
    };
    Steps(1);
    EXPECT_NEAR(rb.velocity().z, c.expectedSpeed, 1e-4f)
        << "mode " << static_cast<int>(c.mode) << " mass " << c.mass;
    Steps(3);  // no further push: the speed stays
    EXPECT_NEAR(rb.velocity().z, c.expectedSpeed, 1e-4f);
    world().Destroy(rb.object());
    h.Step();
  }
}

TEST_F(MotionTest, VelocityChangeThatCancelsAnAxisStopsItWithinTheStep) {
  // A sideways drift cancelled each step (own axes) stops, while gravity keeps the fall going.
  RigidBody& rb = Body("drifter", {0, 10, 0}, 3, /*gravity=*/true);
  rb.drag = 0.5f;
  rb.SetVelocity({4, 0, 0});
  ProbeOn(rb.object()).onStep = [&rb](Probe&) {
    const Vec3 local = Inverse(rb.rotation()) * rb.velocity();
    rb.AddRelativeForce({-local.x, 0, 0}, ForceMode::VelocityChange);
  };
  const float x0 = rb.position().x;
  Steps(10);
  EXPECT_NEAR(rb.velocity().x, 0, 1e-5f);
  EXPECT_NEAR(rb.position().x, x0, 1e-4f);
  EXPECT_LT(rb.velocity().y, -1.0f);
}

TEST_F(MotionTest, PlacementMovedByHandMovesTheBodyAndKeepsItsVelocity) {
  RigidBody& rb = Body("moved", {0, 0, 0});
  rb.SetVelocity({0, 0, 10});
  Steps(1);
  rb.transform().SetPosition({5, 3, 0});
  Steps(1);
  // Where the placement said, plus one step of its own motion.
  ExpectNear(rb.position(), {5, 3, 0.2f}, 1e-4f);
  ExpectNear(rb.transform().position(), {5, 3, 0.2f}, 1e-4f);
  EXPECT_NEAR(rb.velocity().z, 10, 1e-4f);

  // Read straight after a hand move, the body already reports the new place.
  rb.transform().Translate({1, 0, 0});
  EXPECT_NEAR(rb.position().x, 6, 1e-4f);

  // Moving a parent moves the body too.
  SceneObject& parent = Object("parent", {0, 0, 0});
  rb.transform().SetParent(&parent.transform());
  Steps(1);
  const Vec3 before = rb.position();
  parent.transform().SetPosition({0, 100, 0});
  Steps(1);
  ExpectNear(rb.position(), before + Vec3{0, 100, 0.2f}, 1e-3f);
}

TEST_F(MotionTest, BodyAtRestFollowsEveryKindOfHandMove) {
  // A world long at rest skips its placement comparisons; each kind of hand move must still
  // reach the simulation, which shows in the pose it records for the step.
  SceneObject& rack = Object("rack", {0, 0, 0});
  RigidBody& rb = Body("resting", {0, 0, 0});
  rb.transform().SetParent(&rack.transform());
  Body("bystander", {20, 0, 0});
  Seconds(3);
  ASSERT_TRUE(rb.sleeping()) << "at rest";
  SceneObject& shelf = Object("shelf", {0, 50, 0});
  Steps(1);
  struct Case {
    const char* what;
    std::function<void()> move;
    Vec3 expected;
  };
  const Case cases[] = {
      {"own placement",
       [&] {
         rb.transform().SetLocalPosition({1, 0, 0});
       },
       {1, 0, 0}},
      {"parent",
       [&] {
         rack.transform().SetPosition({0, 0, 5});
       },
       {1, 0, 5}},
      {"new parent", [&] { rb.transform().SetParent(&shelf.transform(), false); }, {1, 50, 0}},
      {"scale of the parent",
       [&] {
         shelf.transform().SetLocalScale({2, 2, 2});
       },
       {2, 50, 0}},
  };
  for (const Case& c : cases) {
    Seconds(3);  // at rest again, nothing moved for many steps
    c.move();
    Steps(1);
    ExpectNear(rb.lastStepPosition(), c.expected, 1e-3f, c.what);
    ExpectNear(rb.transform().position(), c.expected, 1e-3f, c.what);
  }
}

TEST_F(MotionTest, AWorldAllAsleepWakesForEveryWayIn) {
  // A world long at rest skips looking at its bodies; each way of waking one must still reach
  // the simulation and show in its placement.
  BoxCollider& ground = StaticBox("ground", {0, -0.5f, 0}, {100, 1, 100});
  struct Case {
    const char* what;
    std::function<void(RigidBody&)> wake;
    int steps;
    std::function<bool(float)> heightAfter;
  };
  const Case cases[] = {
      {"velocity", [](RigidBody& rb) { rb.SetVelocity({0, 4, 0}); }, 10,
       [](float y) { return y > 0.8f; }},
      {"impulse", [](RigidBody& rb) { rb.AddForce({0, 4, 0}, ForceMode::Impulse); }, 10,
       [](float y) { return y > 0.8f; }},
      {"move", [](RigidBody& rb) { rb.MovePosition(rb.position() + Vec3{0, 3, 0}); }, 1,
       [](float y) { return y > 3.0f; }},
      {"ground moved away", [&](RigidBody&) { ground.transform().SetPosition({0, -5.5f, 0}); },
       30, [](float y) { return y < 0.0f; }},
  };
  std::vector<RigidBody*> bodies;
  float x = 0;
  for (const Case& c : cases) bodies.push_back(&Body(c.what, {x += 3, 0.5f, 0}, 1, true));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Seconds(4);
    for (RigidBody* rb : bodies) ASSERT_TRUE(rb->sleeping()) << c.what << ": all at rest first";
    c.wake(*bodies[i]);
    Steps(c.steps);
    EXPECT_TRUE(c.heightAfter(bodies[i]->transform().position().y))
        << c.what << ": " << bodies[i]->transform().position().y;
  }
}

TEST_F(MotionTest, SettingsSetOnAFallingBodyTakeEffectAtTheNextStep) {
  // Each body falls for a while (built and stepped), then one setting changes; over the next
  // steps its fall must follow the new setting.
  struct Case {
    const char* what;
    std::function<void(RigidBody&)> change;
    bool keepsHeight;    // its height no longer changes
    bool keepsVelocity;  // its velocity no longer changes
  };
  const Case cases[] = {
      {"kinematic", [](RigidBody& rb) { rb.SetKinematic(true); }, true, true},
      {"gravity off", [](RigidBody& rb) { rb.SetUseGravity(false); }, false, true},
      // A lock stops what would change the motion; the motion it has goes on.
      {"height locked", [](RigidBody& rb) { rb.SetPositionLocks(false, true, false); }, false,
       true},
  };
  float x = 0;
  for (const Case& c : cases) {
    RigidBody& rb = Body(c.what, {x, 100, 0}, 1, /*gravity=*/true);
    x += 10;
    Steps(10);
    ASSERT_LT(rb.velocity().y, -1.0f) << c.what << ": falls first";
    c.change(rb);
    Steps(1);
    const float y = rb.transform().position().y;
    const float vy = rb.velocity().y;
    Steps(10);
    if (c.keepsHeight) {
      EXPECT_NEAR(rb.transform().position().y, y, 1e-4f) << c.what;
    } else {
      EXPECT_LT(rb.transform().position().y, y - 0.2f) << c.what << ": falls on";
    }
    if (c.keepsVelocity) {
      EXPECT_NEAR(rb.velocity().y, vy, 1e-4f) << c.what;
    }
  }
}

TEST_F(MotionTest, SetPositionTeleportsBodyAndPlacementAtOnce) {
  RigidBody& rb = Body("teleported", {0, 0, 0});
  rb.SetVelocity({1, 0, 0});
  rb.SetPosition({0, 7, 0});
  EXPECT_EQ(rb.transform().position(), Vec3(0, 7, 0));
  EXPECT_EQ(rb.position(), Vec3(0, 7, 0));
  Steps(1);
  ExpectNear(rb.position(), {0.02f, 7, 0}, 1e-4f);
}

TEST_F(MotionTest, SetPositionAfterAMoveInTheSameStepWins) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    RigidBody& rb = Body("mover", {0, 0, 0});
    rb.SetKinematic(kinematic);
    ProbeOn(rb.object()).onStep = [&rb](Probe&) {
      rb.MovePosition({5, 0, 0});
      rb.SetPosition({0, 3, 0});
    };
    Steps(1);
    ExpectNear(rb.position(), {0, 3, 0}, 1e-4f);
    ExpectNear(rb.transform().position(), {0, 3, 0}, 1e-4f);
    Steps(3);
    ExpectNear(rb.position(), {0, 3, 0}, 1e-4f, "the move is dropped, not kept for later");
    world().Destroy(rb.object());
    h.Step();
  }
}

TEST_F(MotionTest, KinematicBodyMovesOnlyWhereItIsPut) {
  RigidBody& rb = Body("kinematic", {0, 0, 0}, 1, /*gravity=*/true);
  rb.SetKinematic(true);
  rb.AddForce({100, 0, 0});
  Steps(5);
  ExpectNear(rb.position(), {0, 0, 0}, 1e-5f);
  ProbeOn(rb.object()).onStep = [&rb](Probe&) {
    rb.MovePosition(rb.position() + Vec3{0, 0, 10} * rb.world().time().fixedDeltaTime());
  };
  Steps(50);
  ExpectNear(rb.position(), {0, 0, 10}, 1e-3f);
  ExpectNear(rb.transform().position(), {0, 0, 10}, 1e-3f);
}

TEST_F(MotionTest, LockedAxesDoNotMove) {
  RigidBody& rb = Body("locked", {0, 5, 0}, 1, /*gravity=*/true);
  rb.SetPositionLocks(false, true, false);
  rb.SetRotationLocks(true, true, true);
  rb.AddForce({0, 50, 3}, ForceMode::VelocityChange);
  rb.AddTorque({0, 90, 0}, ForceMode::VelocityChange);
  Steps(10);
  EXPECT_NEAR(rb.position().y, 5, 1e-5f);
  EXPECT_GT(rb.position().z, 0.5f);
  EXPECT_NEAR(AngleBetween(rb.rotation(), Quat::Identity()), 0, 1e-3f);
}

TEST_F(MotionTest, NonFiniteInputIsIgnored) {
  RigidBody& rb = Body("sane", {1, 2, 3});
  const float nan = std::nanf("");
  rb.AddForce({nan, 0, 0});
  rb.AddForce({0, INFINITY, 0}, ForceMode::VelocityChange);
  rb.SetPosition({nan, 0, 0});
  rb.SetVelocity({0, 0, nan});
  rb.MovePosition({nan, nan, nan});
  Steps(2);
  ExpectNear(rb.position(), {1, 2, 3}, 1e-5f);
  ExpectNear(rb.velocity(), {0, 0, 0}, 1e-6f);
}

TEST_F(MotionTest, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
  RigidBody& rb = Body("drawn", {0, 0, 0});
  rb.SetVelocity({0, 0, 10});
  Steps(3);
  Vec3 p;
  Quat r;
  ASSERT_TRUE(InterpolatedPose(rb.object(), 0.5f, p, r));
  const float z = rb.position().z;
  EXPECT_NEAR(p.z, z - 0.1f, 1e-4f);
  ASSERT_TRUE(InterpolatedPose(rb.object(), 1, p, r));
  EXPECT_NEAR(p.z, z, 1e-4f);
  SceneObject& plain = Object("no body", {0, 0, 0});
  EXPECT_FALSE(InterpolatedPose(plain, 0.5f, p, r));
}

}  // namespace
}  // namespace tinwing::test
