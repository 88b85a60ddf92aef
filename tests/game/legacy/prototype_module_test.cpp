// The second script module: its copies of four component names load beside the main module's by
// their qualified names and behave alike, and its rotators and names with a space work.
#include <gtest/gtest.h>

#include <string>

#include "game/flight/constrain_motion.h"
#include "game/flight/missile_launcher.h"
#include "game/flight/missile_trajectory.h"
#include "game/legacy/player_controls.h"
#include "game/legacy/prototype/constrain_motion.h"
#include "game/legacy/prototype/missile_launcher.h"
#include "game/legacy/prototype/missile_trajectory.h"
#include "game/legacy/prototype/player_controls.h"
#include "game/legacy/prototype/ring_rotate.h"
#include "game/legacy/prototype/rotation_universal.h"
#include "game/legacy/prototype/speed_movement.h"
#include "game/legacy/legacy_test_util.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tinwing::game::test {
namespace {

TEST(PrototypeModule, BothModulesCopiesLoadInOneSceneByQualifiedNames) {
  Harness h(LegacyOptions());
  // The two airplanes stand 30 units apart at the same height, each with the components of one
  // module. Main's flight box is wide, -100..100 by 0..100, so its limits do not interfere with
  // the drift check. Motion in y and z is left unconstrained, which limits the check to x.
  ASSERT_TRUE(h.LoadSceneText(Scene(R"(
    {"name": "Main", "position": [0, 50, 0], "components": [
      {"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
      {"type": "ConstrainMotion", "fields": {"yMotion": false, "zMotion": false}},
      {"type": "MissileLauncher", "fields": {"missile": {"template": "missile"}}},
      {"type": "PlayerControls", "fields": {"X_Min": -100, "X_Max": 100, "Y_Min": 0, "Y_Max": 100}}],
      "children": [{"name": "Plane"}]},
    {"name": "Proto", "position": [30, 50, 0], "components": [
      {"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
      {"type": "Prototype.ConstrainMotion", "fields": {"yMotion": false, "zMotion": false}},
      {"type": "Prototype.MissileLauncher", "fields": {"missile": {"template": "proto_missile"}}},
      {"type": "Prototype.PlayerControls"}]},
    {"name": "Spinner", "components": [{"type": "Prototype.RingRotate"},
      {"type": "Prototype.rotation universal", "fields": {"mySpeed": [0, 0, 2]}},
      {"type": "Prototype.speed movement"}]})")))
      << h.lastError();
  SceneObject* main = h.Find("Main");
  SceneObject* proto = h.Find("Proto");
  // Each object holds its own module's classes, and only those.
  EXPECT_NE(main->Get<ConstrainMotion>(), nullptr);
  // The unqualified and the prototype classes share their short names but are distinct types, so
  // Get for one must not return the other.
  EXPECT_EQ(main->Get<prototype::ConstrainMotion>(), nullptr);
  EXPECT_NE(proto->Get<prototype::ConstrainMotion>(), nullptr);
  EXPECT_EQ(proto->Get<ConstrainMotion>(), nullptr);
  EXPECT_NE(main->Get<PlayerControls>(), nullptr);
  EXPECT_NE(proto->Get<prototype::PlayerControls>(), nullptr);
  EXPECT_EQ(proto->Get<PlayerControls>(), nullptr);
  EXPECT_NE(proto->Get<prototype::MissileLauncher>(), nullptr);
  EXPECT_EQ(proto->Get<MissileLauncher>(), nullptr);
  EXPECT_NE(h.Find("Spinner")->Get<prototype::SpeedMovement>(), nullptr);

  // The copies behave alike: the sideways drift stops on both; each launcher fires its own
  // module's missile.
  Steps(h, 1);
  // Both bodies get the same sideways speed of 3 and both launchers fire before the same step, so
  // any difference afterwards comes from the components.
  main->Get<RigidBody>()->SetVelocity({3, 0, 0});
  proto->Get<RigidBody>()->SetVelocity({3, 0, 0});
  main->Get<MissileLauncher>()->FncFire();
  proto->Get<prototype::MissileLauncher>()->FncFire();
  Steps(h, 1);
  EXPECT_NEAR(main->Get<RigidBody>()->velocity().x, 0, 1e-4);
  EXPECT_NEAR(proto->Get<RigidBody>()->velocity().x, 0, 1e-4);
  // The two missile templates create objects with different names, which is how each missile is
  // traced back to its launcher.
  SceneObject* missile = h.Find("Missile");
  SceneObject* protoMissile = h.Find("ProtoMissile");
  ASSERT_NE(missile, nullptr);
  ASSERT_NE(protoMissile, nullptr);
  EXPECT_NE(missile->Get<MissileTrajectory>(), nullptr);
  EXPECT_NE(protoMissile->Get<prototype::MissileTrajectory>(), nullptr);
  EXPECT_EQ(protoMissile->Get<MissileTrajectory>(), nullptr);
  // Three more steps let the push build up speed before the two are compared with each other; the
  // test fixes no absolute value.
  Steps(h, 3);
  EXPECT_NEAR(missile->Get<RigidBody>()->velocity().z, protoMissile->Get<RigidBody>()->velocity().z,
              1e-4)
      << "the same push";

  // The plain names are the main module's; the qualified ones are listed apart.
  EXPECT_EQ(h.world().FindComponentType("ConstrainMotion"), &ComponentTypeOf<ConstrainMotion>());
  // Comparing addresses proves that the name leads to the very type descriptor of the class, not
  // just to one with an equal name.
  EXPECT_EQ(h.world().FindComponentType("Prototype.ConstrainMotion"),
            &ComponentTypeOf<prototype::ConstrainMotion>());
  const std::string types = h.engine().ListTypes();
  // The line break and indent before each name and the line break after it force a match on a
  // whole line. Without them "PlayerControls" would also be found inside
  // "Prototype.PlayerControls", and the check for the plain name would prove nothing.
  for (const char* name : {"\n  Prototype.PlayerControls\n", "\n  Prototype.MissileTrajectory\n",
                           "\n  Prototype.rotation universal\n", "\n  Prototype.speed movement\n",
                           "\n  PlayerControls\n"})
    EXPECT_NE(types.find(name), std::string::npos) << name;
}

// Ring and wheel get the same frames, so the two ways of turning can be told apart: one scales
// with game time, the other counts frames.
TEST(PrototypeModule, RotatorsSpinByFrameTimeOrByFrame) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadSceneText(Scene(R"(
    {"name": "Ring", "components": [{"type": "Prototype.RingRotate"}]},
    {"name": "Wheel", "components": [
      {"type": "Prototype.rotation universal", "fields": {"mySpeed": [0, 0, 2]}}]})")))
      << h.lastError();
  h.Step(50, 0.02f);  // one second
  // The ring turns 50 * 0.02 * 5 = 5 degrees, while the wheel turns 50 * 2 = 100. Both stay below
  // 360, so the Euler angle can be compared directly.
  EXPECT_NEAR(ToEuler(h.Find("Ring")->transform().rotation()).z, 5, 1e-2) << "5 degrees a second";
  EXPECT_NEAR(ToEuler(h.Find("Wheel")->transform().rotation()).z, 100, 1e-2) << "2 a frame";
  // Paused: the ring holds, the per-frame spin goes on; at another frame rate it turns as often.
  h.world().time().SetTimeScale(0);
  // The frame length changes from 0.02 to 0.05 while the time scale is 0. Ten frames add 10 * 2 =
  // 20 degrees to the wheel, making 120 whatever their length, and nothing to the ring.
  h.Step(10, 0.05f);
  EXPECT_NEAR(ToEuler(h.Find("Ring")->transform().rotation()).z, 5, 1e-2);
  EXPECT_NEAR(ToEuler(h.Find("Wheel")->transform().rotation()).z, 120, 1e-2);
}

}  // namespace
}  // namespace tinwing::game::test
