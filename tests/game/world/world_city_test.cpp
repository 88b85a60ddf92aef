// The shipped city scene and airplanes, run headless: every catalog airplane flies with its
// propeller, trails and effect children, and a minute under the autopilot collects coins while
// the scenery keeps up and the clean-up keeps the number of live objects bounded.
#include <gtest/gtest.h>

#include <string>

#include "game/core/data_airplanes.h"
#include "game/flight/player_controls_custom.h"
#include "game/ui/button_handler.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"

namespace tinwing {
namespace {

TEST(WorldCity, EveryCatalogAirplaneFliesInTheCity) {
  for (int id = 0; id < 4; ++id) {
    Harness h;
    h.store().SetInt("PlayerId", id);
    const int warnings = LogCount(LogLevel::Warning) + LogCount(LogLevel::Error);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.StepSeconds(3);
    SceneObject* plane = h.world().FindWithTag("Player");
    ASSERT_NE(plane, nullptr) << "airplane " << id;
    auto* controls = plane->Get<game::PlayerControlsCustom>();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->AirplaneId, id);
    const game::Airplane* record = game::DataAirplanes::Instance()->RecordAt(id, "test");
    EXPECT_EQ(controls->forwardForce, record->StartSpeed);
    EXPECT_GT(plane->transform().position().z, 20) << "it flies forward";
    for (const char* child : {"Body/Propeller", "Body/TrailL", "Body/TrailR", "Plane_Magnet",
                              "Plane_Nitro", "Plane_Shield"})
      EXPECT_NE(plane->transform().FindChild(child), nullptr) << id << " " << child;
    EXPECT_NE(plane->transform().FindChild("Body/Propeller")->localEulerAngles(), Vec3(0, 0, 0))
        << "it turns";
    EXPECT_EQ(LogCount(LogLevel::Warning) + LogCount(LogLevel::Error), warnings)
        << LastLogProblem();
  }
}

TEST(WorldCity, AMinuteOfAutopilotCollectsAndStaysBounded) {
  {
    HarnessOptions options;
    options.seed = 7;
    options.autopilot = true;
    Harness h(options);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    const int coins = h.world().runStats().coins;
    std::size_t most = 0;
    for (int f = 0; f < 60 * 60; ++f) {
      h.Step(1);
      most = std::max(most, h.world().objectCount());
    }
    SceneObject* plane = h.world().FindWithTag("Player");
    ASSERT_NE(plane, nullptr) << "still flying after a minute";
    const float z = plane->transform().position().z;
    EXPECT_GT(z, 1000);
    EXPECT_GT(h.world().runStats().coins, coins);
    EXPECT_LT(most, 1000u);
    // Every scenery piece is still around the airplane, and the light line is on.
    for (const char* piece : {"CityPiece1", "CityPiece2", "CityPiece3"}) {
      const float pz = h.Find(piece)->transform().position().z;
      EXPECT_GT(pz, z - 240) << piece;
      EXPECT_LT(pz, z + 540) << piece;
    }
    ASSERT_NE(h.Find("StreetLightsCentreLine_1"), nullptr);
    // Nothing the airplane has passed survives far behind it.
    for (const char* holder : {"Pickups", "Traffic"}) {
      Transform& t = h.Find(holder)->transform();
      for (std::size_t i = 0; i < t.childCount(); ++i)
        EXPECT_GT(t.GetChild(i)->position().z, z - 40)
            << holder << " " << t.GetChild(i)->object().name();
    }
  }
}

// The HUD's buttons as the scene wires them (through their button handlers): pause, resume, and
// restart from the pause panel.
TEST(WorldCity, TheHudButtonsPauseResumeAndRestart) {
  HarnessOptions options;
  options.waitForSceneReads = true;  // the restart's scene switch comes at a fixed frame
  Harness h(options);
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  h.StepSeconds(1);
  auto click = [&](const std::string& path) {
    Transform* t = h.FindAny("Canvas")->transform().FindChild(path);
    ASSERT_NE(t, nullptr) << path;
    auto* b = t->object().Get<game::VarnoScripts::ButtonHandler>();
    ASSERT_NE(b, nullptr) << path;
    b->OnPointerClick(PointerEvent{});
  };
  SceneObject* pause = h.FindAny("PausePanel");
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->activeSelf());
  click("Btn_Pause");
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 0);
  click("PausePanel/Card/Btn_Resume");
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 1);
  h.StepSeconds(1);
  const float z = h.world().FindWithTag("Player")->transform().position().z;
  ASSERT_GT(z, 10);
  click("Btn_Pause");
  click("PausePanel/Card/Btn_Restart");
  // The restart goes through the fader: a fade-out of its FadeDuration (1.5 s), then the switch.
  h.StepSeconds(1.6f);
  EXPECT_LT(h.world().FindWithTag("Player")->transform().position().z, z)
      << "a fresh run from the spawn point";
  EXPECT_EQ(h.world().time().timeScale(), 1);
  EXPECT_FALSE(h.FindAny("PausePanel")->activeSelf());
}

}  // namespace
}  // namespace tinwing
