// The autopilot: it steers only through the joystick axes, only for what the camera shows, and
// restarts a run the way a player would.
#include <gtest/gtest.h>

#include <string>

#include "game/world/autopilot.h"
#include "harness/harness.h"

namespace tinwing {
namespace {

HarnessOptions WorldContent() {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("world");
  return o;
}

// A standing airplane at (0, 3, z) seen by a camera behind it, and one coin placed by the test.
std::string PilotScene(const std::string& coinAt, float z) {
  const std::string zs = std::to_string(z);
  return R"({"objects": [
    {"name": "Camera", "position": [0, 5, )" +
         std::to_string(z - 8) + R"(], "rotation": [15, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Plane", "tag": "Player", "position": [0, 3, )" +
         zs + R"(], "components": [{"type": "PlayerControlsCustom", "fields":
      {"X_Min": -6, "X_Max": 6, "Y_Min": 1, "Y_Max": 6}}]},
    {"name": "Coin", "tag": "CoinSilver", "position": )" +
         coinAt + R"(,
     "components": [{"type": "PickupItem", "fields": {"ItemType": "CoinSilver", "ItemValue": 1}}]},
    {"name": "Pilot", "components": [{"type": "Autopilot", "fields": {"CruiseX": 0, "CruiseHeight": 3}}]}
  ]})";
}

TEST(WorldAutopilot, SteersForPickupsTheCameraShowsAndOnlyThroughTheAxes) {
  struct Case {
    Vec3 coin;             // relative to the airplane
    float horizontalSign;  // expected sign of the Horizontal axis
    float verticalSign;    // of the Vertical axis (positive lowers the nose)
  } cases[] = {
      {{3, -1, 25}, 1, 1},       // ahead to the right and below: right and down
      {{-3, 0.8f, 25}, -1, -1},  // ahead to the left and above: left and up
      {{3, -1, -20}, 0, 0},      // behind the camera: not seen, so it cruises where it is
      {{40, -1, 25}, 0, 0},      // far off to the side: out of view
  };
  // Near the start and far down the corridor (placements thousands of units out).
  for (float z : {0.0f, 5000.0f})
    for (const Case& c : cases) {
      Harness h(WorldContent());
      const std::string coinAt = "[" + std::to_string(c.coin.x) + ", " +
                                 std::to_string(3 + c.coin.y) + ", " +
                                 std::to_string(z + c.coin.z) + "]";
      ASSERT_TRUE(h.LoadSceneText(PilotScene(coinAt, z), "S3_CityToy", 3)) << h.lastError();
      h.Step(2);
      const float horizontal = h.input().virtualAxis("Horizontal");
      const float vertical = h.input().virtualAxis("Vertical");
      auto sign = [](float v) { return v > 0.01f ? 1.0f : v < -0.01f ? -1.0f : 0.0f; };
      EXPECT_EQ(sign(horizontal), c.horizontalSign) << coinAt << " horizontal " << horizontal;
      EXPECT_EQ(sign(vertical), c.verticalSign) << coinAt << " vertical " << vertical;
      EXPECT_EQ(h.Find("Plane")->transform().position(), Vec3(0, 3, z))
          << "it never moves the airplane itself";
    }
}

// With --autopilot every gameplay scene gets a pilot; after a crash it waits for the
// level-complete panel, then two more seconds, then reloads the scene for a new run.
TEST(WorldAutopilot, RestartsTheRunTwoSecondsAfterTheLevelCompletePanel) {
  HarnessOptions options = WorldContent();
  options.autopilot = true;
  {
    Harness h(options);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    ASSERT_NE(h.world().FindComponent<game::Autopilot>(), nullptr);
    const int runs = h.world().runStats().runs;
    h.Step(1);  // the airplane starts below ground: the run ends at once
    EXPECT_EQ(h.world().runStats().runs, runs + 1);
    h.StepSeconds(0.9f);
    EXPECT_FALSE(h.FindAny("Complete")->activeSelf());
    h.StepSeconds(0.2f);
    EXPECT_TRUE(h.FindAny("Complete")->activeSelf()) << "the panel shows a second after the crash";
    h.StepSeconds(1.8f);
    EXPECT_EQ(h.world().runStats().runs, runs + 1) << "still waiting";
    h.StepSeconds(0.3f);
    EXPECT_EQ(h.world().runStats().runs, runs + 2) << "reloaded: the new run has begun (and ended)";
    EXPECT_FALSE(h.FindAny("Complete")->activeSelf());
    ASSERT_NE(h.world().FindComponent<game::Autopilot>(), nullptr)
        << "the new scene has its own pilot";
  }
}

}  // namespace
}  // namespace tinwing
