// Missiles: when and where a launcher fires, the missile's push, what a hit destroys, and the load
// errors for a launcher or missile that could not work.
#include <gtest/gtest.h>

#include <vector>

#include "game/flight/missile_launcher.h"
#include "game/flight/missile_trajectory.h"
#include "game/legacy/legacy_test_util.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tinwing::game::test {
namespace {

// A launcher (the given pose) and, optionally, more objects.
std::string LauncherScene(const std::string& pose, const std::string& more = "") {
  // The pose is pasted between two JSON fields and must end with a comma, while the extra objects
  // follow the launcher and must begin with one. The collider reaches 12 units forward and 3 down,
  // so the launch point, 10 ahead and 2 below, lies inside it.
  return Scene(R"({"name": "Launcher", )" + pose + R"( "components": [
      {"type": "BoxCollider", "fields": {"size": [2, 6, 24]}},
      {"type": "MissileLauncher", "fields": {"missile": {"template": "missile"}}}]})" +
               more);
}

// Counts missiles by their component and not by name, among active objects. A missile that has hit
// something is gone from the list, and an explosion is not in it.
std::vector<SceneObject*> Missiles(Harness& h) {
  std::vector<SceneObject*> all, missiles;
  h.world().FindAllActive(all);
  for (SceneObject* o : all)
    if (o->Get<MissileTrajectory>() != nullptr) missiles.push_back(o);
  return missiles;
}

TEST(MissileLauncher, FiresOnePerPressAheadAndBelowItself) {
  struct Case {
    const char* pose;
    Vec3 launchAt;
  };
  // The offset of 10 ahead and 2 below turns with the launcher. A quarter turn about y points
  // forward along +x, so a launcher at (5, 20, 0) fires from (15, 18, 0).
  const Case cases[] = {
      {R"("position": [0, 0, 0],)", {0, -2, 10}},
      {R"("position": [5, 20, 0], "rotation": [0, 90, 0],)", {15, 18, 0}},
  };
  for (const Case& c : cases) {
    Harness h(LegacyOptions());
    ASSERT_TRUE(h.LoadSceneText(LauncherScene(c.pose))) << h.lastError();
    h.input().SetPointer({640, 360}, true);
    h.Step(1);
    std::vector<SceneObject*> fired = Missiles(h);
    ASSERT_EQ(fired.size(), 1u) << c.pose;
    const Vec3 p = fired[0]->transform().position();
    EXPECT_NEAR(p.x, c.launchAt.x, 0.05f) << c.pose;
    EXPECT_NEAR(p.y, c.launchAt.y, 0.05f) << c.pose;
    EXPECT_NEAR(p.z, c.launchAt.z, 0.05f) << c.pose;
    // The missile must leave pointing the way the launcher points, since it is pushed along its
    // own forward axis.
    EXPECT_NEAR(
        AngleBetween(fired[0]->transform().rotation(), h.Find("Launcher")->transform().rotation()),
        0, 0.5f);
    // Held: no more. A new press, the fire key and the entry point each fire one (far enough
    // apart that a missile is clear of the launch point before the next comes).
    h.Step(30);
    EXPECT_EQ(Missiles(h).size(), 1u);
    // The launcher needs a frame with the pointer up before the next one counts as a new press.
    h.input().SetPointer({640, 360}, false);
    h.Step(1);
    h.input().SetPointer({640, 360}, true);
    h.Step(30);
    EXPECT_EQ(Missiles(h).size(), 2u);
    // The pointer is still held from the press above, so the one extra missile can come from the
    // key alone.
    h.input().SetKey(MissileLauncher::kFireKey, true);
    h.Step(30);
    EXPECT_EQ(Missiles(h).size(), 3u);
    // The entry point creates its missile during the call, so the count is read without a step in
    // between.
    h.Find("Launcher")->Get<MissileLauncher>()->FncFire();
    EXPECT_EQ(Missiles(h).size(), 4u);
  }
}

// The panel covers 300 x 300 from the corner of the screen. A press at (50, 50) lands on it and
// must not fire, and one at (900, 600) misses it and must. The release in between makes the second
// a press of its own.
TEST(MissileLauncher, APressOnTheUiIsTheUis) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadSceneText(LauncherScene(R"("position": [0, 0, 0],)", R"(,
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectPlacement", "fields": {
        "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [300, 300]}},
        {"type": "Image"}]}]})")))
      << h.lastError();
  h.Step(1);
  h.input().SetPointer({50, 50}, true);
  h.Step(1);
  EXPECT_TRUE(Missiles(h).empty());
  h.input().SetPointer({50, 50}, false);
  h.Step(1);
  h.input().SetPointer({900, 600}, true);
  h.Step(1);
  EXPECT_EQ(Missiles(h).size(), 1u);
}

// The tag comparison is case-sensitive: a target tagged "enemy" is destroyed and one tagged
// "Enemy" stays. The missile is used up and leaves its explosion in both cases. The launcher
// stands at height 2, so its missile starts at height 0, level with the middle of the target.
TEST(MissileTrajectory, FliesClearOfItsLauncherAndExplodesOnImpact) {
  struct Case {
    const char* tag;
    bool targetDestroyed;
  };
  for (const Case& c : {Case{"enemy", true}, Case{"Enemy", false}}) {
    Harness h(LegacyOptions());
    // The launcher's collider encloses the launch point: only the ignored pair lets it out.
    ASSERT_TRUE(h.LoadSceneText(LauncherScene(
        R"("position": [0, 2, 0],)",
        std::string(R"(, {"name": "Target", "tag": ")") + c.tag + R"(", "position": [0, 0, 40],
        "components": [{"type": "BoxCollider", "fields": {"size": [6, 6, 2]}}]})")))
        << h.lastError();
    h.Find("Launcher")->Get<MissileLauncher>()->FncFire();
    // The Ref turns false when the missile is destroyed, which ends the loop below. If nothing was
    // fired, at(0) throws here instead of reading past the end of the list.
    Ref<SceneObject> missile = Missiles(h).at(0);
    Steps(h, 5);
    ASSERT_TRUE(missile) << c.tag << ": the launcher's own collider does not stop it";
    RigidBody* body = missile->Get<RigidBody>();
    EXPECT_GT(body->velocity().z, 15) << "a force of 200 along its forward axis";
    EXPECT_NEAR(body->velocity().x, 0, 1e-3);
    // Steps one at a time, so that the explosion is looked at right after the hit and its 2
    // seconds are counted from there. The bound stops a missile that never hits.
    for (int i = 0; i < 100 && missile; ++i) Steps(h, 1);
    ASSERT_FALSE(missile) << c.tag << ": the missile is gone after its hit";
    EXPECT_EQ(h.Find("Target") == nullptr, c.targetDestroyed) << c.tag;
    SceneObject* blast = h.Find("Blast");
    ASSERT_NE(blast, nullptr) << c.tag;
    // 5 units out from the face it hit (z = 39), along the normal towards the missile.
    EXPECT_NEAR(blast->transform().position().z, 34, 1.0f);
    // The explosion moves out along the normal but is not turned towards it.
    EXPECT_NEAR(AngleBetween(blast->transform().rotation(), Quat()), 0, 1e-3);
    Ref<SceneObject> blastRef = blast;
    h.StepSeconds(1.9f, 0.02f);
    EXPECT_TRUE(blastRef);
    h.StepSeconds(0.2f, 0.02f);
    EXPECT_FALSE(blastRef) << "the explosion lasts 2 seconds";
  }
}

// Each scene lacks one needed part, and the load has to fail with a message naming it, so that
// broken content shows up at load time and not at the first shot.
TEST(Missiles, ContentThatCannotWorkDoesNotLoad) {
  struct Case {
    const char* what;
    std::string scene;
    std::string expect;  // in the load error
  };
  // This text stops just before the value of "fields". Each case that uses it adds the fields
  // object and the closing brackets. It already has a collider, so the error comes from the
  // missile setting and not from the launcher itself.
  const std::string launcher = R"({"name": "L", "components": [{"type": "BoxCollider"},
      {"type": "MissileLauncher", "fields": )";
  const Case cases[] = {
      {"no missile template", launcher + "{}}]}", "no missile template is set"},
      {"a launcher without a collider",
       R"({"name": "L", "components": [{"type": "MissileLauncher", "fields": {"missile": {"template": "missile"}}}]})",
       "has no collider"},
      {"a missile template without a rigid body",
       launcher + R"({"missile": {"template": "missile_without_body"}}}]})",
       "missile: the template \"BodilessMissile\" has no RigidBody"},
      {"no explosion template",
       R"({"name": "M", "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}, {"type": "MissileTrajectory"}]})",
       "explosion: no explosion template is set"},
      {"a missile without a rigid body",
       launcher + R"({"missile": {"template": "trajectory_without_body"}}}]})",
       "has no RigidBody to fly with"},
      {"the prototype launcher, no template",
       R"({"name": "L", "components": [{"type": "BoxCollider"}, {"type": "Prototype.MissileLauncher"}]})",
       "no missile template is set"},
  };
  for (const Case& c : cases) {
    // A new harness for each scene, so the error text belongs to this load and not to the one
    // before.
    Harness h(LegacyOptions());
    EXPECT_FALSE(h.LoadSceneText(Scene(c.scene))) << c.what;
    EXPECT_NE(h.lastError().find(c.expect), std::string::npos) << c.what << ": " << h.lastError();
  }
}

}  // namespace
}  // namespace tinwing::game::test
