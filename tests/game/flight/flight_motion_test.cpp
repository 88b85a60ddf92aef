// The stand-alone flight movers: the trail tint that follows the pitch input, the fan that turns
// at a constant rate whatever the physics step, and the constraint that holds a rigid body to
// chosen axes of its own frame.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/constrain_motion.h"
#include "game/flight/fan_rotate.h"
#include "game/flight/trail.h"
#include "game/legacy/legacy_test_util.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tinwing::game::test {
namespace {

TEST(Trail, TintAlphaFollowsThePitchInput) {
  struct Case {
    const char* what;
    bool tilt;  // a tilt reading (acceleration y) or an axis value
    float input;
    int alpha;  // -1: the colour stays
  };
  const Case cases[] = {
      {"phone in the steering pose", true, -0.4f, -1},
      {"phone tilted forward", true, -0.7f, -1},
      {"phone tilted back a little", true, -0.2f, 51},
      {"phone a = 0.5 (127.5 goes to 128)", true, 0.1f, 128},
      {"phone a x 255 beyond 255", true, 0.7f, -1},
      {"axis up half", false, 0.5f, 128},
      {"axis down half", false, -0.5f, 128},
      {"axis 126.5 goes to the even 126", false, 0.4960784316062927f, 126},
      {"axis full", false, -1, 255},
      {"axis at rest", false, 0, -1},
      {"axis not a number", false, std::nanf(""), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.tilt ? Trail::TiltAlpha(c.input) : Trail::AxisAlpha(c.input), c.alpha) << c.what;
}

TEST(Trail, TintsItsOwnLineFromTheDevicesInput) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadSceneText(Scene(R"(
    {"name": "TrailL", "components": [{"type": "LineRenderer"}, {"type": "Trail"}]},
    {"name": "Other", "components": [{"type": "LineRenderer"}]})")))
      << h.lastError();
  LineRenderer* line = h.Find("TrailL")->Get<LineRenderer>();
  auto tint = [&] { return line->material().GetColor("_TintColor"); };
  // Created as a transparent mid-grey.
  EXPECT_NEAR(tint().r, 128 / 255.0f, 1e-6);
  EXPECT_EQ(tint().a, 0);

  // No accelerometer: the named axis, either direction.
  h.input().SetVirtualAxis("Vertical", -0.5f);
  h.Step(1);
  EXPECT_NEAR(tint().a, 128 / 255.0f, 1e-6);
  h.input().SetVirtualAxis("Vertical", 0);
  h.Step(1);
  EXPECT_NEAR(tint().a, 128 / 255.0f, 1e-6) << "no input leaves the colour";

  // An accelerometer: the tilt; the axis no longer counts.
  h.input().SetAcceleration({0, -0.2f, -0.98f}, true);
  h.input().SetVirtualAxis("Vertical", 1);
  h.Step(1);
  h.input().SetVirtualAxis("Vertical", 0);
  EXPECT_NEAR(tint().a, 51 / 255.0f, 1e-6);
  // Another line keeps its own material.
  EXPECT_NEAR(h.Find("Other")->Get<LineRenderer>()->material().GetColor("_TintColor").a, 0.5f,
              1e-6);
}

// Counts the physics steps the engine runs.
struct StepCounter : Component {
  static constexpr const char* kTypeName = "StepCounter";
  int steps = 0;
  void OnPhysicsStep() override { ++steps; }
};

TEST(FanRotate, TurnsAtItsRateWhateverThePhysicsStep) {
  for (float step : {0.02f, 0.01f, 1 / 60.0f}) {
    Harness h(LegacyOptions());
    h.engine().registry().RegisterComponent<StepCounter>();
    ASSERT_TRUE(h.LoadSceneText(Scene(R"({"name": "Fan", "components": [{"type": "StepCounter"},
        {"type": "FanRotate", "fields": {"Axis": [0, 0, 360]}}]})")))
        << h.lastError();
    h.world().time().SetFixedDeltaTime(step);
    h.StepSeconds(0.25f, step);
    Transform& fan = h.Find("Fan")->transform();
    const int steps = h.Find("Fan")->Get<StepCounter>()->steps;
    EXPECT_NEAR(steps * step, 0.25f, 2 * step);
    EXPECT_NEAR(ToEuler(fan.localRotation()).z, 360 * step * steps, 0.05f) << step;
    // A second later (a frame may run two steps or none): still 360 degrees per second of steps.
    h.StepSeconds(1, step);
    const int later = h.Find("Fan")->Get<StepCounter>()->steps;
    EXPECT_NEAR(later * step, 1.25f, 2 * step);
    const Quat expected = AngleAxis(360 * step * later, Vec3(0, 0, 1));
    EXPECT_NEAR(AngleBetween(fan.localRotation(), expected), 0, 0.1f) << step;
  }
}

TEST(ConstrainMotion, CancelsOnlyTheChosenOwnAxes) {
  struct Case {
    const char* what;
    float yaw;  // the body's turn about world y
    Vec3 velocity;
    Vec3 afterStep;  // gravity adds -9.81 x 0.02 downwards in the step
  };
  const Case cases[] = {
      {"sideways drift stops, the fall goes on", 0, {3, -1, 0}, {0, -1.1962f, 0}},
      {"turned 90 degrees: own x is world -z", 90, {0, 0, 3}, {0, -0.1962f, 0}},
      {"turned 90 degrees: world x is own z and stays", 90, {3, 0, 0}, {3, -0.1962f, 0}},
  };
  for (const Case& c : cases) {
    Harness h(LegacyOptions());
    ASSERT_TRUE(
        h.LoadSceneText(Scene(R"({"name": "Box", "position": [0, 50, 0], "rotation": [0, )" +
                              std::to_string(c.yaw) + R"(, 0], "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider"},
        {"type": "ConstrainMotion", "fields": {"yMotion": false, "zMotion": false}}]})")))
        << h.lastError();
    Steps(h, 1);
    RigidBody* body = h.Find("Box")->Get<RigidBody>();
    body->SetVelocity(c.velocity);
    Steps(h, 1);
    const Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, c.afterStep.x, 1e-3) << c.what;
    EXPECT_NEAR(v.y, c.afterStep.y, 1e-3) << c.what;
    EXPECT_NEAR(v.z, c.afterStep.z, 1e-3) << c.what;
  }
}

}  // namespace
}  // namespace tinwing::game::test
