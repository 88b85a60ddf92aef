// Scenery recycling, the street-light line, and the small cosmetic movers.
#include <gtest/gtest.h>

#include <string>

#include "game/core/sc_manager.h"
#include "harness/harness.h"
#include "platform/ui_widgets.h"

namespace tinwing {
namespace {

// Both the leapfrog tests and the cosmetic ones build their scenes from text on top of the world
// fixture, so the shipped city's own objects play no part in the figures checked here.
HarnessOptions WorldContent() {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("world");
  return o;
}

// One scenery piece at z = 180 (off the centre line), the light line, and an airplane that the
// test moves by hand.
const char* kCityScene = R"({"objects": [
  {"name": "ScManager", "components": [{"type": "ScManager", "fields": {"IsLevelStarted": true}}]},
  {"name": "Plane", "tag": "Player", "position": [0, 3, 0]},
  {"name": "StreetLightsCentreLine_1", "position": [0, 8, 0]},
  {"name": "Piece", "position": [3, 1, 180], "components": [{"type": "EnvironmentSpawner"}]}
]})";

// The limit is the piece's own z plus 150, and the comparison is strict: with the piece at 180, an
// airplane at 330 leaves it alone and one at 330.01 sends it to 180 + 540 = 720.
TEST(WorldEnvironment, APieceLeapfrogs540AheadOnceTheAirplaneIs150Past) {
  Harness h(WorldContent());
  ASSERT_TRUE(h.LoadSceneText(kCityScene, "S3_CityToy", 3)) << h.lastError();
  Transform& plane = h.Find("Plane")->transform();
  Transform& piece = h.Find("Piece")->transform();
  plane.SetPosition({0, 3, 330});
  h.Step(1);
  EXPECT_EQ(piece.position(), Vec3(3, 1, 180)) << "330 is not past 330";
  plane.SetPosition({0, 3, 330.01f});
  h.Step(1);
  // The jump sets the whole position, so the authored offset of 3 across and 1 up is dropped, not
  // carried along. The next limit is 720 + 150 = 870, which is why ten more frames at 330.01
  // change nothing.
  EXPECT_EQ(piece.position(), Vec3(0, 0, 720));
  h.Step(10);
  EXPECT_EQ(piece.position(), Vec3(0, 0, 720)) << "it waits for the airplane again";
}

TEST(WorldEnvironment, TheLightLineIsHiddenAtStartShownPastHalfThePieceAndNeverHiddenAgain) {
  Harness h(WorldContent());
  ASSERT_TRUE(h.LoadSceneText(kCityScene, "S3_CityToy", 3)) << h.lastError();
  Transform& plane = h.Find("Plane")->transform();
  h.Step(1);
  // The first step has already hidden the line, so this lookup has to reach an inactive object.
  SceneObject* lights = h.FindAny("StreetLightsCentreLine_1");
  ASSERT_NE(lights, nullptr);
  EXPECT_FALSE(lights->activeSelf());
  plane.SetPosition({0, 3, 90});
  h.Step(1);
  EXPECT_FALSE(lights->activeSelf()) << "90 is half of 180, not past it";
  plane.SetPosition({0, 3, 90.01f});
  h.Step(1);
  EXPECT_TRUE(lights->activeSelf());
  plane.SetPosition({0, 3, 400});  // the piece jumps to 720: half of it is ahead again
  h.Step(3);
  EXPECT_TRUE(lights->activeSelf());
}

// The same scene text is loaded under different scene names, because the name decides what a piece
// does with it.
TEST(WorldEnvironment, OtherScenesAndStoppedRunsLeavePiecesAlone) {
  // In the selection scene a piece scrolls backwards and wraps; elsewhere nothing moves.
  {
    Harness h(WorldContent());
    std::string scene = kCityScene;
    // The length 11 must match the searched text exactly. The replacement closes the position and
    // adds a rotation field after it; the quarter turn about y points the piece's back along
    // negative x.
    scene.replace(scene.find("[3, 1, 180]"), 11, R"([-2999, 0, 5], "rotation": [0, 90, 0])");
    ASSERT_TRUE(h.LoadSceneText(scene, "S2_SelectLevel", 2)) << h.lastError();
    h.Step(1);
    // One frame is 1/60 s, so 30 units/s gives 0.5: -2999 becomes -2999.5.
    EXPECT_NEAR(h.Find("Piece")->transform().position().x, -2999.5f, 1e-3)
        << "30 units/s along its own back";
    h.Step(2);
    // The second frame reaches -3000 and the third ends on the wrap. Had it wrapped a frame
    // earlier, it would already have scrolled on to 999.5. The z of 5 is cleared as well.
    EXPECT_EQ(h.Find("Piece")->transform().position(), Vec3(1000, 0, 0));
    EXPECT_TRUE(h.Find("StreetLightsCentreLine_1")->activeSelf())
        << "the lights belong to the city";
  }
  // Each row takes away something a piece needs in order to move: the first has a started run
  // outside the city and the selection scene, the other two have the right scene but a stopped
  // run.
  struct Case {
    const char* scene;
    bool started;
  } cases[] = {{"S3_GamePlay", true}, {"S3_CityToy", false}, {"S2_SelectLevel", false}};
  for (const Case& c : cases) {
    Harness h(WorldContent());
    std::string scene = kCityScene;
    if (!c.started)
      scene.replace(scene.find("\"IsLevelStarted\": true"), 22, "\"IsLevelStarted\": false");
    ASSERT_TRUE(h.LoadSceneText(scene, c.scene, std::string(c.scene) == "S2_SelectLevel" ? 2 : 3))
        << h.lastError();
    h.Step(1);
    // Set after the first step, so that it overrides what the scene's start did, and before the
    // airplane moves, so that no frame sees a started run with the airplane already past the
    // limit.
    game::ScManager::Instance().IsLevelStarted = c.started;  // a gameplay scene raises it at start
    // Far beyond 330, where a piece in a running city would jump.
    h.Find("Plane")->transform().SetPosition({0, 3, 1000});
    h.Step(5);
    EXPECT_EQ(h.Find("Piece")->transform().position(), Vec3(3, 1, 180)) << c.scene;
  }
}

TEST(WorldCosmetics, SpinsAndTextureScrollsFollowScaledTime) {
  Harness h(WorldContent());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Fan", "components": [{"type": "AutoRotate", "fields": {"RotateSpeed": [0, 0, 90]}}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Still", "components": [{"type": "RectPlacement"},
        {"type": "RawImage", "fields": {"uvRect": {"x": 0.3, "y": 0.2, "width": 2, "height": 2}}},
        {"type": "UVRectMove", "fields": {"MoveUV": true}}]},
      {"name": "Off", "components": [{"type": "RectPlacement"},
        {"type": "RawImage", "fields": {"uvRect": {"x": 0.3, "y": 0.2, "width": 2, "height": 2}}},
        {"type": "UVRectMove", "fields": {"MoveUV": false, "MoveXSpeed": 1}}]},
      {"name": "Moving", "components": [{"type": "RectPlacement"}, {"type": "RawImage"},
        {"type": "UVRectMove", "fields": {"MoveUV": true, "MoveXSpeed": 0.5, "MoveYSpeed": -2}}]}]}
  ]})",
                              "S1_MainMenu", 1))
      << h.lastError();
  // Sixty frames make one second, so each expected value below equals the authored speed.
  h.Step(60);
  EXPECT_NEAR(h.Find("Fan")->transform().localEulerAngles().z, 90, 0.05);
  EXPECT_EQ(h.Find("Still")->Get<RawImage>()->uvRect, (UiRect{0, 0, 1, 1}))
      << "scrolling by 0 still resets it";
  // With MoveUV off, neither the speed of 1 nor the reset touches the authored rectangle.
  EXPECT_EQ(h.Find("Off")->Get<RawImage>()->uvRect, (UiRect{0.3f, 0.2f, 2, 2}));
  const UiRect moved = h.Find("Moving")->Get<RawImage>()->uvRect;
  EXPECT_NEAR(moved.x, 0.5, 1e-4);
  // The offset is not wrapped into 0 to 1: a speed of -2 reads as -2 after a second.
  EXPECT_NEAR(moved.y, -2, 1e-4);

  // Half a second more at normal speed would bring the fan to 135 degrees and the x offset to
  // 0.75.
  h.world().time().SetTimeScale(0);
  h.Step(30);
  EXPECT_NEAR(h.Find("Fan")->transform().localEulerAngles().z, 90, 0.05)
      << "a paused game holds them";
  EXPECT_NEAR(h.Find("Moving")->Get<RawImage>()->uvRect.x, 0.5, 1e-4);
}

}  // namespace
}  // namespace tinwing
