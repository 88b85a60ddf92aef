// Bad content and stored values the airplane must survive: missing effect templates, a template
// without its body or effect children, an AirplaneId outside the catalog, a stored control type
// that is neither choice.
#include <gtest/gtest.h>

#include "engine/backends/headless/memory_store.h"
#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "game/game_test_util.h"
#include "platform/log.h"

namespace tinwing::game::test {
namespace {

// An airplane with a body and collider but no children and no effect templates, placed in the
// scene by hand (`name` keeps its one-time warnings apart from other tests').
std::string BareAirplane(const std::string& name, int airplaneId) {
  return R"(, {"name": ")" + name + R"(", "tag": "Player", "position": [0, 5, 0], "components": [
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "BoxCollider"},
      {"type": "PlayerControlsCustom", "fields": {"AirplaneId": )" +
         std::to_string(airplaneId) +
         R"(, "X_Min": -10, "X_Max": 10, "Y_Min": -5, "Y_Max": 12}}]})";
}

TEST(AirplaneBadContent, NoChildrenNoTemplatesStillFliesDiesAndEndsTheRun) {
  Harness h(FixtureOptions());
  const int warningsBefore = LogCount(LogLevel::Warning);
  ASSERT_TRUE(h.LoadSceneText(HudScene(BareAirplane("BarePlane", 1), false))) << h.lastError();
  h.Step(1, 0.02f);
  PlayerControlsCustom* pc = Airplane(h);
  ASSERT_NE(pc, nullptr);
  // Plane_Magnet, Plane_Nitro, Plane_Shield and the body are each reported.
  EXPECT_GE(LogCount(LogLevel::Warning) - warningsBefore, 4);
  EXPECT_EQ(pc->forwardForce, 100);

  // Power-ups and steering run without their effects and body.
  pc->FncPickedMagnet(1);
  h.input().SetVirtualAxis("Horizontal", 1);
  h.Step(5, 0.02f);
  h.input().SetVirtualAxis("Horizontal", 0);
  EXPECT_TRUE(pc->IsMagnetActive());
  EXPECT_GT(pc->transform().position().x, 0.5f);

  const int runsBefore = h.world().runStats().runs;
  Ref<SceneObject> plane = &pc->object();
  pc->transform().SetPosition({0, -1, 0});
  h.Step(1, 0.02f);
  EXPECT_FALSE(plane);
  EXPECT_EQ(h.world().runStats().runs, runsBefore + 1);
  EXPECT_NE(LastLogProblem().find("BarePlane"), std::string::npos) << LastLogProblem();
  h.StepSeconds(1.1f, 0.02f);
  EXPECT_TRUE(h.FindAny("LevelComplete")->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

TEST(AirplaneBadContent, AirplaneIdOutsideTheCatalogFliesTheNearestRecord) {
  struct Case {
    int id;
    float speed;
  } cases[] = {{9, 150}, {-4, 100}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    const std::string name = "OutsidePlane" + std::to_string(c.id);
    ASSERT_TRUE(h.LoadSceneText(HudScene(BareAirplane(name, c.id), false))) << h.lastError();
    const int warningsBefore = LogCount(LogLevel::Warning);
    h.Step(1, 0.02f);
    PlayerControlsCustom* pc = Airplane(h);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->forwardForce, c.speed) << c.id;
    EXPECT_EQ(pc->AirplaneId, c.id);
    EXPECT_GT(LogCount(LogLevel::Warning), warningsBefore);
  }
}

TEST(AirplaneBadContent, StoredControlTypeOutsideTheChoicesSteersByButtons) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1, 5);
  ASSERT_NE(pc, nullptr);
  EXPECT_NE(LastLogProblem().find("ControlType"), std::string::npos) << LastLogProblem();
  h.input().SetVirtualAxis("Horizontal", 1);
  PhysicsSteps(h, 1);
  h.input().SetVirtualAxis("Horizontal", 0);
  EXPECT_NEAR(pc->transform().position().x, 0.2f, 1e-4);
}

TEST(StoredSwitch, ReadsOneAndZeroAndFallsBackOnAnythingElse) {
  struct Case {
    bool stored;
    int value;
    bool whenMissing;
    bool expected;
    bool warns;
  };
  const Case cases[] = {
      {false, 0, true, true, false}, {false, 0, false, false, false}, {true, 1, false, true, false},
      {true, 0, true, false, false}, {true, 2, false, false, true},   {true, -1, true, true, true},
  };
  for (const Case& c : cases) {
    MemoryPreferenceStore store;
    const std::string key = "Switch" + std::to_string(&c - cases);
    if (c.stored) store.SetInt(key, c.value);
    const int warningsBefore = LogCount(LogLevel::Warning);
    EXPECT_EQ(ReadSwitch(store, key.c_str(), c.whenMissing), c.expected) << key;
    EXPECT_EQ(LogCount(LogLevel::Warning) > warningsBefore, c.warns) << key;
  }
}

}  // namespace
}  // namespace tinwing::game::test
