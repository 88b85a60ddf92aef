// The legacy scenes of the game's own content: classic flight with missiles and targets, free
// flight, the legacy menu panel and the tilt calibration screen load and play as wired.
#include <gtest/gtest.h>

#include "game/core/constants.h"
#include "game/flight/tilt_calibration.h"
#include "game/legacy/player_controls.h"
#include "game/legacy/player_controls_org_custom.h"
#include "harness/harness.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace tinwing::game::test {
namespace {

// Runs the button's onClick entries directly, with no pointer position involved. A failed ASSERT
// here returns from this helper only, and the calling test continues.
void Click(Harness& h, const std::string& button) {
  SceneObject* b = h.Find(button);
  ASSERT_NE(b, nullptr) << button;
  Button* widget = b->Get<Button>();
  ASSERT_NE(widget, nullptr) << button;
  EntryPoints::Invoke(widget->onClick, *widget);
}

TEST(LegacyScenes, ClassicFlightShootsTheCrateAndTheArmourStands) {
  // Default options, with no fixture directory set, so the scenes load from the game's own
  // content.
  Harness h;
  ASSERT_TRUE(h.LoadScene("S4_Classic")) << h.lastError();
  EXPECT_EQ(h.world().scenes().activeBuildIndex(), 4);
  h.Step(30);
  Ref<SceneObject> plane = h.Find("ClassicPlane");
  ASSERT_TRUE(plane);
  EXPECT_GT(plane->transform().position().z, 1) << "it flies forward";
  Ref<SceneObject> crate = h.Find("FirstCrate");
  Ref<SceneObject> armour = h.Find("Armour");
  ASSERT_TRUE(crate);
  ASSERT_TRUE(armour);
  // The key is held for exactly one frame and then released, so the shot comes from a single
  // press.
  h.input().SetKey(Key::Space, true);
  h.Step(1);
  h.input().SetKey(Key::Space, false);
  // Ends on the frame the crate disappears, or after 120 frames if it never does.
  for (int i = 0; i < 120 && crate; ++i) h.Step(1);
  EXPECT_FALSE(crate) << "the first crate ahead bursts";
  EXPECT_TRUE(plane) << "and the airplane flies on";
  Click(h, "Btn_Fire");
  // No early exit this time: the armour has to be still there after the whole flight of the second
  // missile.
  h.Step(120);
  EXPECT_TRUE(armour) << "the armour takes the hit";
  EXPECT_NE(h.Find("Explosion"), nullptr);
  Click(h, "Btn_Restart");
  h.Step(2);
  // The crate is looked up anew because the Ref taken earlier belongs to the object that was
  // destroyed before the restart.
  EXPECT_NE(h.Find("FirstCrate"), nullptr) << "restarted from its own start";
  Click(h, "Btn_FreeFlight");
  h.Step(2);
  EXPECT_EQ(h.world().scenes().activeName(), "S5_FreeFlight");
}

TEST(LegacyScenes, FreeFlightTurnsByTheAxesAndShowsTheSpeed) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S5_FreeFlight")) << h.lastError();
  h.Step(10);
  auto* pc = h.world().FindComponent<PlayerControlsOrgCustom>();
  ASSERT_NE(pc, nullptr);
  h.input().SetVirtualAxis("Horizontal", 1);
  h.Step(30);
  h.input().SetVirtualAxis("Horizontal", 0);
  EXPECT_GT(pc->eulerCustom().y, 10);
  const float height = static_cast<float>(h.world().screen().height());
  // A moved touch at a fifth of the height from the top sets 1 - 0.2 = 0.8, which the needle shows
  // as its local y.
  h.input().SetTouches({{1, TouchPhase::Moved, {100, height * 0.2f}, {}}});
  h.Step(1);
  h.input().SetTouches({});
  EXPECT_NEAR(h.Find("SpeedNeedle")->transform().localPosition().y, 0.8f, 1e-4);
  Click(h, "Btn_Classic");
  h.Step(2);
  EXPECT_EQ(h.world().scenes().activeName(), "S4_Classic");
}

TEST(LegacyScenes, LegacyMenuStoresMusicAndSound) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S6_LegacyMenu")) << h.lastError();
  h.Step(2);
  // Find serves as the visibility check for panels here: a panel that is not showing is not found.
  EXPECT_EQ(h.Find("Panel_Settings"), nullptr);
  Click(h, "Btn_Settings");
  Click(h, "Btn_MusicOn");
  Click(h, "Btn_SoundOn");
  // The stored values are inverted: 0 stands for on and 1 for off, as the click on Btn_SoundOff
  // below confirms.
  EXPECT_EQ(h.store().GetInt(Names::music), 0);
  EXPECT_EQ(h.store().GetInt(Names::sound), 0);
  Click(h, "Btn_SoundOff");
  EXPECT_EQ(h.store().GetInt(Names::sound), 1);
  Click(h, "Btn_Back");
  EXPECT_NE(h.Find("Panel_MainMenu"), nullptr);
  h.input().SetKey(Key::Escape, true);
  h.Step(1);
  h.input().SetKey(Key::Escape, false);
  EXPECT_NE(h.Find("Panel_Quit"), nullptr) << "Escape asks to quit in this scene";
  Click(h, "Btn_No");
  EXPECT_NE(h.Find("Panel_MainMenu"), nullptr);
}

TEST(LegacyScenes, TiltCalibrationStoresTheRestPoseAndSensitivity) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S7_TiltCalibration")) << h.lastError();
  h.Step(2);
  h.input().SetAcceleration({0.1f, -0.6f, -0.79f}, false);
  // The slider is moved and the tilt set before the click, since calibrating takes the values of
  // that moment.
  h.Find("Sdr_Sensitivity")->Get<Slider>()->SetValue(8);
  Click(h, "Btn_Calibrate");
  EXPECT_FLOAT_EQ(h.store().GetFloat(Prefs::AccelerometerY), -0.6f);
  EXPECT_FLOAT_EQ(h.store().GetFloat(Names::sensitivityValue), 8);
  h.Step(2);
  SceneObject* preview = h.world().FindComponent<TiltCalibration>()->currentPreview();
  ASSERT_NE(preview, nullptr);
  // The device is still held in the pose just calibrated, so the preview must be level, although
  // ay is -0.6.
  EXPECT_NEAR(AngleBetween(preview->transform().rotation(), Quat()), 0, 0.5f);
  // Now x differs by 0.35 and y by 0.25 from the rest pose, enough to turn the preview by more
  // than 10 degrees within ten frames.
  h.input().SetAcceleration({0.45f, -0.35f, -0.82f}, false);
  h.Step(10);
  EXPECT_GT(AngleBetween(preview->transform().rotation(), Quat()), 10);
}

}  // namespace
}  // namespace tinwing::game::test
