// The earlier airplane controller (box-limited, keyboard axes or tilt by the device) and the
// free-flight prototype controllers (heading, bank and pitch, speed by touch).
#include <gtest/gtest.h>

#include <cmath>

#include "game/legacy/legacy_test_util.h"
#include "game/legacy/player_controls.h"
#include "game/legacy/player_controls_org.h"
#include "game/legacy/player_controls_org_custom.h"
#include "game/legacy/prototype/player_controls.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tinwing::game::test {
namespace {

// Signed folds the 0..360 Euler range around zero, so a nose-up attitude of 350 reads as -10 and
// small errors on either side of level compare without a jump.
float Pitch(const Transform& t) { return Signed(ToEuler(t.rotation()).x); }
float Heading(const Transform& t) { return Signed(ToEuler(t.rotation()).y); }
float Bank(const Transform& t) { return Signed(ToEuler(t.rotation()).z); }

// An earlier-controller airplane at `at` in the box x -10..10, y 0..20, with its model "Plane".
std::string EarlyAirplane(Vec3 at, float forwardForce = 0) {
  // std::to_string writes six decimals, so 19.5 enters the JSON as 19.500000. With gravity off and
  // the default forward force of 0, the steering cases see nothing but the effect of steering. The
  // tests look up the child by the name "Plane" to read the bank.
  return R"({"name": "Early", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) +
         ", " + std::to_string(at.z) + R"(], "components": [
      {"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
      {"type": "PlayerControls", "fields": {"turnSpeed": 0.1, "forwardForce": )" +
         std::to_string(forwardForce) + R"(, "explosion": {"template": "blast"},
        "pieces": {"template": "wreck"}, "X_Min": -10, "X_Max": 10, "Y_Min": 0, "Y_Max": 20}}],
      "children": [{"name": "Plane"}]})";
}

TEST(EarlierController, SteersByTheDevicesInputInsideItsBox) {
  struct Case {
    const char* what;
    bool accelerometer;
    Vec3 acceleration;
    float v, h;  // named axes
    // Rows at x 0 and y 10 start far from every limit. Those at 9.5, 19.5 and 0.5 start half a
    // unit inside one, where input towards that limit must already have no effect.
    Vec3 at;
    float pitch;  // of the airplane after one step (sensitivity 10: reached at once)
    // Full right key with turnSpeed 0.1 gives 0.1 * 1 = 0.1 in one step. Tilt 0.5 gives 0.1 * 0.5
    // * 5 = 0.25.
    float movedX;
    // The bank follows the input without the factor 5: -10 for a full key, -5 for tilt 0.5.
    float modelBank;
  };
  // Tilt pitch is measured from ay -0.2, not from flat: ay 0 gives (0 + 0.2) * 15 = 3 degrees. The
  // sideways tilt rows and the ignored-keys row therefore use ay -0.2, so that no pitch mixes into
  // what they check.
  const Case cases[] = {
      {"keys: climb", false, {0, 0, -1}, -1, 0, {0, 10, 0}, -10, 0, 0},
      {"keys: climb blocked under the ceiling", false, {0, 0, -1}, -1, 0, {0, 19.5f, 0}, 0, 0, 0},
      {"keys: dive blocked over the floor", false, {0, 0, -1}, 1, 0, {0, 0.5f, 0}, 0, 0, 0},
      {"keys: right, no factor 5", false, {0, 0, -1}, 0, 1, {0, 10, 0}, 0, 0.1f, -10},
      {"keys: right blocked at the wall", false, {0, 0, -1}, 0, 1, {9.5f, 10, 0}, 0, 0, 0},
      {"keys ignored with an accelerometer", true, {0, -0.2f, -1}, -1, 1, {0, 10, 0}, 0, 0, 0},
      {"tilt flat still noses down 15", true, {0, 0, -1}, 0, 0, {0, 10, 0}, 3, 0, 0},
      {"tilt ay > 0 blocked under the ceiling", true, {0, 0.3f, -1}, 0, 0, {0, 19.5f, 0}, 0, 0, 0},
      {"tilt right moves 5 times as far", true, {0.5f, -0.2f, -1}, 0, 0, {0, 10, 0}, 0, 0.25f, -5},
      {"tilt right blocked at the wall", true, {0.5f, -0.2f, -1}, 0, 0, {9.5f, 10, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new harness for each row keeps position, rotation and input of one case out of the next.
    Harness h(LegacyOptions());
    ASSERT_TRUE(h.LoadSceneText(Scene(EarlyAirplane(c.at)))) << h.lastError();
    h.input().SetAcceleration(c.acceleration, c.accelerometer);
    h.input().SetVirtualAxis("Vertical", c.v);
    h.input().SetVirtualAxis("Horizontal", c.h);
    // One step only, because the expected shift in x is that of a single step; more would add up.
    Steps(h, 1);
    Transform& plane = h.Find("Early")->transform();
    EXPECT_NEAR(Pitch(plane), c.pitch, 1e-3) << c.what;
    EXPECT_NEAR(plane.position().x - c.at.x, c.movedX, 1e-4) << c.what;
    // The bank is read from the child model, while pitch and position are those of the root.
    EXPECT_NEAR(Bank(*plane.FindChild("Plane")), c.modelBank, 1e-3) << c.what;
  }
}

TEST(EarlierController, TheBoxHoldsItAndAnyCollisionDestroysIt) {
  Harness h(LegacyOptions());
  // The wall is centred at z 12 and 1 thick, so its near face is at 11.5, where the wreck is
  // expected later. Its "Coin" tag shows that the tag makes no difference to the crash.
  ASSERT_TRUE(h.LoadSceneText(Scene(EarlyAirplane({0, 10, 0}, 40) + R"(,
    {"name": "Wall", "tag": "Coin", "position": [0, 10, 12], "components": [
      {"type": "BoxCollider", "fields": {"size": [30, 30, 1]}}]})")))
      << h.lastError();
  Steps(h, 1);
  // A Ref, unlike a plain pointer, can be tested after the object is destroyed; the loop and the
  // ASSERT_FALSE below rely on that.
  Ref<SceneObject> plane = h.Find("Early");
  // Put outside the box on two axes at once: x 13 must come back to 10 and y -3 to 0 within one
  // step. z is kept so that the flight towards the wall goes on.
  plane->transform().SetPosition({13, -3, plane->transform().position().z});
  Steps(h, 1);
  EXPECT_NEAR(plane->transform().position().x, 10, 1e-4);
  EXPECT_NEAR(plane->transform().position().y, 0, 1e-4);
  EXPECT_GT(plane->Get<RigidBody>()->velocity().z, 0) << "the forward force";
  plane->transform().SetPosition({0, 10, plane->transform().position().z});
  // Being held by the box is not a crash, so no rumble has been counted yet.
  EXPECT_EQ(h.input().rumbleCount(), 0);
  // At most 300 steps, or 6 seconds, and the loop ends as soon as the airplane is gone.
  for (int i = 0; i < 300 && plane; ++i) Steps(h, 1);
  ASSERT_FALSE(plane) << "a collision with anything, whatever its tag, ends it";
  EXPECT_EQ(h.input().rumbleCount(), 1) << "the crash is felt on a pad, as in the city";
  SceneObject* wreck = h.Find("Wreck");
  ASSERT_NE(wreck, nullptr);
  ASSERT_NE(h.Find("Blast"), nullptr);
  EXPECT_NEAR(wreck->transform().position().z, 11.5f, 0.3f) << "at the contact point";
  // Turned so that its up axis is the contact normal (out of the wall, towards -z).
  EXPECT_NEAR((wreck->transform().rotation() * Vec3::Up()).z, -1, 1e-2);
}

TEST(FreeFlight, AxesTurnTheHeadingAndTouchSetsTheSpeed) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadSceneText(Scene(R"(
    {"name": "Gauge", "children": [{"id": "needle", "name": "Needle"}]},
    {"name": "Free", "position": [0, 10, 0], "components": [
      {"type": "RigidBody", "fields": {"useGravity": false}},
      {"type": "PlayerControlsOrgCustom", "fields": {"forwardForce": 10,
        "guiSpeedElement": {"ref": "needle"}}}]})")))
      << h.lastError();
  auto* pc = h.Find("Free")->Get<PlayerControlsOrgCustom>();
  Transform& needle = h.Find("Needle")->transform();
  EXPECT_NEAR(needle.localPosition().y, 0, 1e-6) << "this one leaves the indicator at creation";
  h.input().SetVirtualAxis("Horizontal", 1);
  h.input().SetVirtualAxis("Vertical", 0.5f);
  Steps(h, 3);
  EXPECT_NEAR(pc->eulerCustom().y, 30, 1e-3) << "10 degrees of heading per step";
  EXPECT_NEAR(Heading(pc->transform()), 30, 0.05f);
  // Each step closes a fifth of the gap to the target, leaving 0.8 of it. Vertical 0.5 aims at 25
  // degrees, so three steps give 25 * (1 - 0.512) = 12.2; the bank aims at -50 and reaches -24.4.
  EXPECT_NEAR(pc->eulerCustom().x, 25 * (1 - std::pow(0.8f, 3)), 1e-3);
  EXPECT_NEAR(pc->eulerCustom().z, -50 * (1 - std::pow(0.8f, 3)), 1e-3);
  h.input().SetVirtualAxis("Horizontal", 0);
  h.input().SetVirtualAxis("Vertical", 0);

  // Touches: only moved ones count, the last one wins; 1 at the top edge, 0 at the bottom.
  const float height = static_cast<float>(h.world().screen().height());
  // Touch y grows downwards. The first touch alone would give 0.75, and the Began touch at y 0
  // would give 1 if it counted, so 0.5 can come only from the third.
  h.input().SetTouches({{1, TouchPhase::Moved, {100, height * 0.25f}, {}},
                        {2, TouchPhase::Began, {100, 0}, {}},
                        {3, TouchPhase::Moved, {300, height * 0.5f}, {}}});
  h.Step(1);
  EXPECT_NEAR(pc->normalizedSpeed(), 0.5f, 1e-5);
  EXPECT_NEAR(needle.localPosition().y, 0.5f, 1e-5);
  // A resting finger at the top edge would set 1 if it counted; the earlier 0.5 must stay.
  h.input().SetTouches({{1, TouchPhase::Stationary, {100, 0}, {}}});
  h.Step(1);
  EXPECT_NEAR(pc->normalizedSpeed(), 0.5f, 1e-5);
  // At the bottom edge there is no forward force.
  h.input().SetTouches({{1, TouchPhase::Moved, {100, height}, {}}});
  h.Step(1);
  h.input().SetTouches({});
  EXPECT_EQ(pc->normalizedSpeed(), 0);
  RigidBody* body = h.Find("Free")->Get<RigidBody>();
  // Clearing the velocity first means that any forward force left over would show in the next five
  // steps.
  body->SetVelocity({0, 0, 0});
  Steps(h, 5);
  EXPECT_NEAR(body->velocity().z, 0, 1e-5);

  // A desktop: the held mouse dragged counts as a moved touch.
  h.input().SetPointer({10, height * 0.9f}, true);
  h.Step(1);
  EXPECT_EQ(pc->normalizedSpeed(), 0) << "going down is not a move";
  // With the button still held, the move to a tenth of the height gives 1 - 0.1 = 0.9.
  h.input().SetPointerPosition({10, height * 0.1f});
  h.Step(1);
  EXPECT_NEAR(pc->normalizedSpeed(), 0.9f, 1e-5);
}

TEST(FreeFlight, TiltControllersOfBothModulesFlyAlike) {
  for (const char* type : {"PlayerControlsOrg", "Prototype.PlayerControls"}) {
    Harness h(LegacyOptions());
    ASSERT_TRUE(h.LoadSceneText(Scene(std::string(R"(
      {"name": "Gauge", "children": [{"id": "needle", "name": "Needle"}]},
      {"name": "Free", "position": [0, 10, 0], "components": [
        {"type": "RigidBody", "fields": {"useGravity": false}},
        {"type": ")") + type + R"(", "fields": {"guiSpeedElement": {"ref": "needle"}}}]})")))
        << h.lastError();
    Transform& free = h.Find("Free")->transform();
    // Here the indicator is already set to 0.2 before any frame is stepped, unlike the controller
    // in the test above.
    EXPECT_NEAR(h.Find("Needle")->transform().localPosition().y, 0.2f, 1e-6) << type;
    h.input().SetAcceleration({0.5f, 0.4f, -0.77f}, true);
    Steps(h, 2);
    EXPECT_NEAR(Heading(free), 10, 0.05f) << type << ": 5 degrees per step";
    // Two steps leave 0.8 * 0.8 = 0.64 of the gap. Tilt x 0.5 aims at a bank of -25, which gives
    // -9; ay 0.4 aims at a pitch of 20, which gives 7.2.
    EXPECT_NEAR(Bank(free), -25 * (1 - 0.64f), 0.05f) << type;
    EXPECT_NEAR(Pitch(free), 20 * (1 - 0.64f), 0.05f) << type << ": no offset on ay";
    // Held flat: the heading stays, bank and pitch settle to level.
    h.input().SetAcceleration({0, 0, -1}, true);
    // After 60 steps 0.8 to the power of 60, about 0.0000015, of the angles is left, far below the
    // tolerance.
    Steps(h, 60);
    EXPECT_NEAR(Heading(free), 10, 0.05f) << type;
    EXPECT_NEAR(Bank(free), 0, 0.05f) << type;
    EXPECT_NEAR(Pitch(free), 0, 0.05f) << type;
  }
}

}  // namespace
}  // namespace tinwing::game::test
