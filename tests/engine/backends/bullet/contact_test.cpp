// Collision and trigger events: when they fire, what they carry, and what switches them off.
#include <cmath>
#include <limits>

#include "engine/backends/bullet/physics_fixture.h"

namespace tinwing::test {
namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, HittingAStaticBoxReportsThePointOnTheFaceAndItsNormal) {
  struct Case {
    const char* face;
    Vec3 start, velocity;
    Vec3 normal;  // outward normal of the face that is hit
  };
  // The box spans -1..1 on every axis.
  const Case cases[] = {
      {"top", {0, 3, 0}, {0, -5, 0}, {0, 1, 0}},
      {"left", {-3, 0, 0.3f}, {6, 0, 0}, {-1, 0, 0}},
      {"front", {0.2f, -0.1f, 3}, {0, 0, -6}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    BoxCollider& box = StaticBox("box", {0, 0, 0}, {2, 2, 2});
    Probe& boxProbe = ProbeOn(box.object());
    RigidBody& ball = Body<SphereCollider>("ball", c.start);
    Probe& ballProbe = ProbeOn(ball.object());
    ball.SetVelocity(c.velocity);
    Seconds(1.5f);

    ASSERT_EQ(ballProbe.collisions.size(), 1u) << "one event per contact, however long it lasts";
    const Probe::Hit& hit = ballProbe.collisions[0];
    EXPECT_EQ(hit.other, "box");
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& cp : hit.contacts) {
      ExpectNear(cp.normal, c.normal, 1e-3f, "normal from the box towards the ball");
      EXPECT_NEAR(Dot(cp.point, c.normal), 1, 0.02f) << "point on the face";
      EXPECT_EQ(cp.otherCollider, &box);
      EXPECT_EQ(cp.thisCollider, ball.object().Get<Collider>());
    }
    ExpectNear(hit.relativeVelocity, c.velocity, 0.2f);

    // The box sees the same contact from its side: normal reversed, the ball's rigid body.
    ASSERT_EQ(boxProbe.collisions.size(), 1u);
    EXPECT_EQ(boxProbe.collisions[0].rigidbody, &ball);
    ExpectNear(boxProbe.collisions[0].contacts[0].normal, -c.normal, 1e-3f);
    world().Destroy(box.object());
    world().Destroy(ball.object());
    h.Step();
  }
}

TEST_F(ContactTest, BodyPassingThroughATriggerEntersOnceAndLeavesOnce) {
  BoxCollider& gate = StaticBox("gate", {0, 0, 5}, {4, 4, 1}, /*trigger=*/true);
  Probe& gateProbe = ProbeOn(gate.object());
  RigidBody& plane = Body("plane", {0, 0, 0});
  Probe& planeProbe = ProbeOn(plane.object());
  plane.SetVelocity({0, 0, 5});
  Seconds(1);
  EXPECT_EQ(gateProbe.enters, std::vector<std::string>{"plane"});
  EXPECT_TRUE(gateProbe.leaves.empty()) << "still inside";
  Seconds(1.2f);
  EXPECT_EQ(gateProbe.enters, std::vector<std::string>{"plane"});
  EXPECT_EQ(gateProbe.leaves, std::vector<std::string>{"plane"});
  EXPECT_EQ(planeProbe.enters, std::vector<std::string>{"gate"});
  EXPECT_EQ(planeProbe.leaves, std::vector<std::string>{"gate"});
  EXPECT_TRUE(planeProbe.collisions.empty()) << "a trigger never collides";
  EXPECT_NEAR(plane.velocity().z, 5, 1e-4f) << "and never pushes";
}

TEST_F(ContactTest, PickupsComingAndGoingLeaveNoOverlapBehind) {
  // Pickups spawned on the body's path and removed after it entered them, next to pickups that
  // come and go far from anything: Bullet's memory of the ones that go is reused by the next ones,
  // and the pairs of those that touched something must go with them.
  RigidBody& plane = Body("plane", {0, 0, 0});
  Probe& planeProbe = ProbeOn(plane.object());
  plane.SetVelocity({0, 0, 0.5f});
  auto pickup = [&](const char* name, Vec3 at) -> SceneObject& {
    SceneObject& o = Object(name, at);
    SphereCollider* c = o.Add<SphereCollider>();
    c->isTrigger = true;
    c->SetEnabled(false);  // the trigger flag is read when it joins
    c->SetEnabled(true);
    return o;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    SceneObject& near = pickup("near", plane.position() + Vec3{0, 0, 0.8f});
    world().Destroy(pickup("far", {50, 0, 0}));
    Steps(1);
    EXPECT_EQ(planeProbe.enters.size(), static_cast<std::size_t>(round + 1));
    EXPECT_EQ(physics_detail::OverlappingPairCount(world()), 1) << "the plane inside 'near'";
    world().Destroy(near);
    Steps(1);
    EXPECT_EQ(physics_detail::OverlappingPairCount(world()), 0) << "'near' took its pair along";
  }
  EXPECT_EQ(planeProbe.enters, (std::vector<std::string>{"near", "near", "near"}));
}

TEST_F(ContactTest, TriggerOnABodyNeverReportsItsOwnBody) {
  // The trigger sits on the body's own object or on a child of it, beside a solid collider.
  for (bool onChild : {false, true}) {
    SCOPED_TRACE(onChild ? "trigger on a child" : "trigger on the body's object");
    StaticBox("gate", {0, 0, 5}, {4, 4, 1}, /*trigger=*/true);
    RigidBody& plane = Body("plane", {0, 0, 0});
    SceneObject* holder = &plane.object();
    if (onChild) {
      holder = &world().CreateObject("sensor");
      holder->transform().SetParent(&plane.transform(), false);
    }
    SphereCollider* field = holder->Add<SphereCollider>();
    field->radius = 2;  // reaches well past the solid box
    field->isTrigger = true;
    field->SetEnabled(false);
    field->SetEnabled(true);
    Probe& planeProbe = ProbeOn(plane.object());
    Probe& holderProbe = onChild ? ProbeOn(*holder) : planeProbe;
    plane.SetVelocity({0, 0, 5});
    Seconds(2.5f);
    // The solid box and the trigger each meet the gate once; neither meets the other.
    EXPECT_EQ(planeProbe.enters, (std::vector<std::string>{"gate", "gate"}));
    if (onChild) {
      EXPECT_EQ(holderProbe.enters, std::vector<std::string>{"gate"});
    }
    EXPECT_TRUE(planeProbe.collisions.empty());
    EXPECT_NEAR(plane.velocity().z, 5, 1e-4f) << "its own trigger never pushes it";
    for (const char* n : {"gate", "plane"})
      if (SceneObject* o = h.FindAny(n)) world().Destroy(*o);
    h.Step();
  }
}

TEST_F(ContactTest, SwitchedOffColliderPassesThroughWithoutEvents) {
  StaticBox("wall", {0, 0, 3}, {10, 10, 1});
  Probe& wallProbe = ProbeOn(*world().Find("wall"));
  BoxCollider& gate = StaticBox("gate", {0, 0, 8}, {4, 4, 1}, /*trigger=*/true);
  Probe& gateProbe = ProbeOn(gate.object());
  RigidBody& plane = Body("plane", {0, 0, 0});
  Probe& planeProbe = ProbeOn(plane.object());
  Collider& shield = *plane.object().Get<Collider>();
  shield.SetEnabled(false);
  plane.SetVelocity({0, 0, 10});
  Seconds(1);
  EXPECT_GT(plane.position().z, 9) << "flew through the wall and the gate";
  EXPECT_TRUE(planeProbe.collisions.empty());
  EXPECT_TRUE(wallProbe.collisions.empty());
  EXPECT_TRUE(gateProbe.enters.empty());
  EXPECT_FALSE(shield.inSimulation());

  // Switched off while inside a trigger: the overlap ends without a leave event; switched on
  // again inside, it enters anew.
  plane.SetPosition({0, 0, 8});
  plane.SetVelocity({0, 0, 0});
  shield.SetEnabled(true);
  Steps(2);
  EXPECT_EQ(gateProbe.enters.size(), 1u);
  shield.SetEnabled(false);
  Steps(2);
  EXPECT_TRUE(gateProbe.leaves.empty());
  shield.SetEnabled(true);
  Steps(2);
  EXPECT_EQ(gateProbe.enters.size(), 2u);
  EXPECT_TRUE(gateProbe.leaves.empty());
}

TEST_F(ContactTest, IgnoredPairsProduceNoContactsOrEvents) {
  BoxCollider& launcher = StaticBox("launcher", {0, 0, 2}, {4, 4, 1});
  BoxCollider& target = StaticBox("target", {0, 0, 8}, {4, 4, 1});
  Probe& launcherProbe = ProbeOn(launcher.object());
  RigidBody& missile = Body<SphereCollider>("missile", {0, 0, 0});
  Probe& missileProbe = ProbeOn(missile.object());
  Collider& missileCollider = *missile.object().Get<Collider>();
  IgnoreCollision(missileCollider, launcher);
  EXPECT_TRUE(IsCollisionIgnored(launcher, missileCollider));
  missile.SetVelocity({0, 0, 10});
  Seconds(1);
  EXPECT_TRUE(launcherProbe.collisions.empty());
  ASSERT_EQ(missileProbe.collisions.size(), 1u) << "only the target is hit";
  EXPECT_EQ(missileProbe.collisions[0].other, "target");
  EXPECT_LT(missile.position().z, 8) << "stopped by the target, not the launcher";
  EXPECT_FALSE(IsCollisionIgnored(target, missileCollider));

  // Ignoring a pair that already touches ends it silently; resuming makes it touch again.
  IgnoreCollision(missileCollider, target);
  Steps(2);
  EXPECT_EQ(missileProbe.collisions.size(), 1u);
  missile.SetVelocity({0, 0, 0});
  missile.SetPosition({0, 0, 7.3f});
  IgnoreCollision(missileCollider, target, false);
  Steps(2);
  EXPECT_EQ(missileProbe.collisions.size(), 2u);
}

TEST_F(ContactTest, MovingTriggerReportsEveryStaticColliderItSweepsOver) {
  // The sweeping trigger either sits on a kinematic body moved by its placement, or is a child
  // of a dynamic body and follows it.
  for (bool childOfDynamic : {false, true}) {
    SCOPED_TRACE(childOfDynamic ? "child of a dynamic body" : "kinematic body moved by placement");
    StaticBox("coin1", {0, 0, 3}, {1, 1, 1}, /*trigger=*/true);
    StaticBox("crate", {0.5f, 0, 6}, {1, 1, 1});
    StaticBox("coin2", {-0.5f, 0, 9}, {1, 1, 1}, /*trigger=*/true);
    SceneObject* sweeper;
    if (childOfDynamic) {
      RigidBody& carrier = Body("carrier", {0, 5, 0});
      carrier.SetVelocity({0, 0, 6});
      sweeper = &world().CreateObject("magnet");
      sweeper->transform().SetParent(&carrier.object().transform(), false);
      sweeper->transform().SetLocalPosition({0, -5, 0});
    } else {
      sweeper = &Object("magnet", {0, 0, 0});
      RigidBody* rb = sweeper->Add<RigidBody>();
      rb->SetKinematic(true);
      ProbeOn(*sweeper).onStep = [](Probe& p) {
        p.transform().Translate({0, 0, 6 * p.world().time().fixedDeltaTime()});
      };
    }
    SphereCollider* field = sweeper->Add<SphereCollider>();
    field->isTrigger = true;
    field->SetEnabled(false);
    field->SetEnabled(true);
    Probe& seen = ProbeOn(*sweeper);
    Seconds(2.5f);
    EXPECT_EQ(seen.enters, (std::vector<std::string>{"coin1", "crate", "coin2"}));
    EXPECT_EQ(seen.leaves, (std::vector<std::string>{"coin1", "crate", "coin2"}));
    EXPECT_TRUE(seen.collisions.empty());
    for (const char* n : {"coin1", "crate", "coin2", "magnet", "carrier"})
      if (SceneObject* o = h.FindAny(n)) world().Destroy(*o);
    h.Step();
  }
}

TEST_F(ContactTest, MovedStaticColliderWakesTheBodyRestingOnIt) {
  BoxCollider& shelf = StaticBox("shelf", {0, 0, 0}, {4, 1, 4});
  RigidBody& crate = Body("crate", {0, 1.1f, 0}, 1, /*gravity=*/true);
  Probe& probe = ProbeOn(crate.object());
  Seconds(4);
  ASSERT_TRUE(crate.sleeping()) << "settled";
  EXPECT_EQ(probe.collisions.size(), 1u);
  EXPECT_NEAR(crate.position().y, 1, 0.05f);
  shelf.transform().SetPosition({0, -20, 0});
  Seconds(0.5f);
  EXPECT_LT(crate.position().y, 0) << "falls once its support is gone";
}

TEST_F(ContactTest, StaticCollidersLeftBehindStillFollowHandMoves) {
  // Three shelves with a crate asleep on each. Two shelves leave one after the other, in every
  // order; then the one left is moved away by hand and its crate falls.
  const int orders[][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  for (const auto& order : orders) {
    SCOPED_TRACE("shelves leaving: " + std::to_string(order[0]) + ", " + std::to_string(order[1]));
    std::vector<BoxCollider*> shelves;
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 3; ++i) {
      const float x = static_cast<float>(i) * 10;
      shelves.push_back(&StaticBox("shelf" + std::to_string(i), {x, 0, 0}, {4, 1, 4}));
      crates.push_back(&Body("crate" + std::to_string(i), {x, 1.1f, 0}, 1, /*gravity=*/true));
    }
    Seconds(4);
    for (RigidBody* crate : crates) ASSERT_TRUE(crate->sleeping()) << crate->object().name();
    for (int leaving : order) {
      world().Destroy(shelves[leaving]->object());
      world().Destroy(crates[leaving]->object());
      h.Step();
    }
    const int left = 3 - order[0] - order[1];
    EXPECT_NEAR(crates[left]->position().y, 1, 0.05f) << "still on its shelf";
    shelves[left]->transform().SetPosition({static_cast<float>(left) * 10, -20, 0});
    Seconds(0.5f);
    EXPECT_LT(crates[left]->position().y, 0) << "falls once its shelf is moved away";
    world().Destroy(shelves[left]->object());
    world().Destroy(crates[left]->object());
    h.Step();
  }
}

TEST_F(ContactTest, ColliderSwitchedOnAgainTakesTheShapeItHasThen) {
  // A switched-off collider keeps its built shape for when it comes back: changes made while it
  // was off must still be seen. A ball of radius 0.5 dropped on a 1 m floor slab rests on top.
  struct Case {
    const char* what;
    std::function<void(BoxCollider&)> whileOff;
    float restY;
  };
  const Case cases[] = {
      {"unchanged", [](BoxCollider&) {}, 1.0f},
      {"taller",
       [](BoxCollider& b) {
         b.size = {4, 3, 4};
       },
       2.0f},
      {"scaled",
       [](BoxCollider& b) {
         b.transform().SetLocalScale({1, 2, 1});
       },
       1.5f},
  };
  float x = 0;
  for (const Case& c : cases) {
    BoxCollider& floor = StaticBox(std::string("floor ") + c.what, {x, 0, 0}, {4, 1, 4});
    floor.SetEnabled(false);
    c.whileOff(floor);
    floor.SetEnabled(true);
    RigidBody& ball = Body<SphereCollider>("ball", {x, 5, 0}, 1, /*gravity=*/true);
    Seconds(3);
    EXPECT_NEAR(ball.position().y, c.restY, 0.05f) << c.what;
    x += 20;
  }

  // A body's only collider, off and on again as a power-up does it: off, it touches nothing and
  // falls through the floor; on, the next floor stops it.
  StaticBox("upper", {100, 0, 0}, {4, 1, 4});
  StaticBox("lower", {100, -10, 0}, {4, 1, 4});
  RigidBody& crate = Body("crate", {100, 1.1f, 0}, 1, /*gravity=*/true);
  Seconds(2);
  EXPECT_NEAR(crate.position().y, 1, 0.05f) << "rests on the upper floor";
  BoxCollider& shell = *crate.object().Get<BoxCollider>();
  shell.SetEnabled(false);
  Seconds(1);
  EXPECT_LT(crate.position().y, 0) << "passes through while off";
  shell.SetEnabled(true);
  Seconds(2);
  EXPECT_NEAR(crate.position().y, -9, 0.05f) << "lands on the lower floor once on again";
}

TEST_F(ContactTest, CollidersOnChildObjectsMoveWithTheBodyAndNameThemselvesInContacts) {
  StaticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
  // A body whose own object has no collider; two child boxes side by side, the right one lower.
  RigidBody& rb = *Object("cart", {0, 3, 0}).Add<RigidBody>();
  rb.SetRotationLocks(true, true, true);
  Probe& probe = ProbeOn(rb.object());
  BoxCollider* wheels[2];
  Probe* wheelProbes[2];
  const Vec3 offsets[2] = {{-1, 0, 0}, {1, -0.5f, 0}};
  for (int i = 0; i < 2; ++i) {
    SceneObject& child = world().CreateObject(i == 0 ? "left" : "right");
    child.transform().SetParent(&rb.transform(), false);
    child.transform().SetLocalPosition(offsets[i]);
    wheels[i] = child.Add<BoxCollider>();
    wheelProbes[i] = &ProbeOn(child);
  }
  Seconds(2);
  // Resting on the lower child: the cart's origin 1 m above the ground.
  EXPECT_NEAR(rb.position().y, 1.0f, 0.03f);
  EXPECT_EQ(wheels[1]->attachedRigidBody(), &rb);
  ASSERT_EQ(probe.collisions.size(), 1u) << "delivered to the body's object as well";
  EXPECT_EQ(probe.collisions[0].contacts[0].thisCollider, wheels[1]);
  // The lower child's own object heard of it too; the upper one touched nothing.
  EXPECT_EQ(wheelProbes[1]->collisions.size(), 1u);
  EXPECT_TRUE(wheelProbes[0]->collisions.empty());
  EXPECT_NEAR(world().Find("right")->transform().position().y, 0.5f, 0.03f) << "children follow";

  // Switching the lower child off lets the cart settle on the other one.
  wheels[1]->SetEnabled(false);
  Seconds(1.5f);
  EXPECT_NEAR(rb.position().y, 0.5f, 0.03f);
  ASSERT_EQ(probe.collisions.size(), 2u);
  EXPECT_EQ(probe.collisions[1].contacts[0].thisCollider, wheels[0]);
}

TEST_F(ContactTest, EventsReachEveryEnabledComponentAndNeverARemovedObject) {
  BoxCollider& ground = StaticBox("ground", {0, 0, 0}, {10, 1, 10});
  RigidBody& a = Body("a", {0, 2, 0}, 1, /*gravity=*/true);
  Probe& first = ProbeOn(a.object());
  Probe& second = ProbeOn(a.object());
  Probe& off = ProbeOn(a.object());
  off.SetEnabled(false);
  RigidBody& b = Body("b", {3, 4, 0}, 1, /*gravity=*/true);
  int bHits = 0;
  ProbeOn(b.object()).onCollision = [&](Probe&, const Collision&) { ++bHits; };
  // "a" lands first and removes "b" from the scene before "b" lands.
  first.onCollision = [&](Probe&, const Collision&) { world().Destroy(b.object()); };
  Seconds(2);
  EXPECT_EQ(first.collisions.size(), 1u);
  EXPECT_EQ(second.collisions.size(), 1u);
  EXPECT_TRUE(off.collisions.empty());
  EXPECT_FALSE(h.Find("b"));
  EXPECT_EQ(bHits, 0);
  (void)ground;
}

TEST_F(ContactTest, RemovingASweptBodyLeavesNoManifoldNamingIt) {
  // A fast small ball is swept (continuous collision) and gets a predictive contact with the wall
  // ahead of it; it is removed at the end of that frame. A trigger in the world makes the next
  // step walk the manifolds that are left. Removing the wall with it covers the other side of the
  // pair.
  for (bool removeWall : {false, true}) {
    SCOPED_TRACE(removeWall ? "ball and wall removed" : "ball removed");
    StaticBox("coin", {20, 0, 0}, {1, 1, 1}, /*trigger=*/true);
    BoxCollider& wall = StaticBox("wall", {0, 0, 2.6f}, {4, 4, 1});  // face at z = 2.1
    RigidBody& ball = Body<SphereCollider>("ball", {0, 0, 0});
    ball.SetVelocity({0, 0, 100});  // 2 m per step, four times the ball's radius
    ProbeOn(ball.object()).onStep = [&, removeWall](Probe& p) {
      p.world().Destroy(p.object());
      if (removeWall) p.world().Destroy(wall.object());
    };
    Steps(1);
    ASSERT_FALSE(h.FindAny("ball"));
    EXPECT_EQ(physics_detail::ManifoldCount(world()), 0) << "nothing touches any more";
    Steps(2);
    for (const char* n : {"coin", "wall"})
      if (SceneObject* o = h.FindAny(n)) world().Destroy(*o);
    h.Step();
  }
}

TEST_F(ContactTest, ColliderJoiningAfterOthersWereRemovedIsExactlyWhatItSays) {
  // Removed colliders leave their Bullet objects and shapes behind for the next ones to join; a
  // new collider must still be its own kind, size, place and trigger flag, and the removed one
  // must be gone from where it was. A ball of radius 0.5 is dropped on the new collider (a floor
  // with its top at `restY`, or a trigger it falls through) and on the old collider's place.
  struct Case {
    const char* what;
    Vec3 removedSize;
    bool removedTrigger;
    Vec3 newSize;
    bool newTrigger;
    float restY;  // where the ball on the new collider settles (NaN: falls through)
  };
  const float kThrough = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"trigger, then solid of the same size", {4, 1, 4}, true, {4, 1, 4}, false, 1.0f},
      {"solid, then trigger of the same size", {4, 1, 4}, false, {4, 1, 4}, true, kThrough},
      {"solid, then a taller solid", {4, 1, 4}, false, {4, 3, 4}, false, 2.0f},
      {"taller solid, then a lower one", {4, 3, 4}, false, {4, 1, 4}, false, 1.0f},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxCollider& old = StaticBox("old", {x, 0, 0}, c.removedSize, c.removedTrigger);
    Steps(1);
    world().Destroy(old.object());
    h.Step();
    ASSERT_FALSE(h.FindAny("old"));
    BoxCollider& fresh = StaticBox("fresh", {x + 10, 0, 0}, c.newSize, c.newTrigger);
    Probe& freshProbe = ProbeOn(fresh.object());
    RigidBody& onFresh = Body<SphereCollider>("onFresh", {x + 10, 5, 0}, 1, /*gravity=*/true);
    RigidBody& onOld = Body<SphereCollider>("onOld", {x, 5, 0}, 1, /*gravity=*/true);
    Seconds(3);
    if (std::isnan(c.restY)) {
      EXPECT_LT(onFresh.position().y, -5) << "falls through the trigger";
      EXPECT_EQ(freshProbe.enters, std::vector<std::string>{"onFresh"});
    } else {
      EXPECT_NEAR(onFresh.position().y, c.restY, 0.05f) << "rests on the new collider";
      EXPECT_TRUE(freshProbe.enters.empty()) << "a solid collider is no trigger";
    }
    EXPECT_LT(onOld.position().y, -5) << "nothing is left where the removed collider was";
    for (SceneObject* o : {&fresh.object(), &onFresh.object(), &onOld.object()})
      world().Destroy(*o);
    h.Step();
    x += 40;
  }
}

}  // namespace
}  // namespace tinwing::test
