// Tilt calibration: the Accelerometer's stored rest pose and sensitivity, its easing of pitch and
// yaw, bad stored values, and the calibration screen that measures and stores the rest pose.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/constants.h"
#include "game/flight/accelerometer.h"
#include "game/flight/tilt_calibration.h"
#include "game/legacy/legacy_test_util.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"

namespace tinwing::game::test {
namespace {

// Writes the three keys of the rest pose. The tests call it before the object loads, because the
// stored values are taken up then.
void StoreRest(Harness& h, Vec3 rest) {
  h.store().SetFloat(Prefs::AccelerometerX, rest.x);
  h.store().SetFloat(Prefs::AccelerometerY, rest.y);
  h.store().SetFloat(Prefs::AccelerometerZ, rest.z);
}

// Loads one object carrying an Accelerometer (`fields` is its JSON fields object).
Accelerometer* LoadTilted(Harness& h, const std::string& name, const std::string& fields = "{}") {
  // The name and fields are pasted into the JSON as they are, so neither may break its quoting. A
  // failed load gives null, and the callers then print lastError.
  if (!h.LoadSceneText(Scene(R"({"name": ")" + name +
                             R"(", "components": [{"type": "Accelerometer", "fields": )" + fields +
                             "}]}")))
    return nullptr;
  return h.Find(name)->Get<Accelerometer>();
}

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// The stored sensitivity is ten times the factor used per step. At factor 1 one step reaches the
// target, which is 50 degrees per g: in landscape y 0.1 gives pitch 5 and x 0.2 gives yaw 10. In
// portrait the axes swap, so x gives pitch -10 and y gives yaw 5.
TEST(Accelerometer, EasesPitchAndYawTowardsTheCalibratedTilt) {
  struct Case {
    const char* what;
    Vec3 rest;
    float storedSensitivity;  // "SensitivityValue"; < 0: not stored
    bool landscape;
    Vec3 acceleration;  // raw, in g
    Vec3 eulerAfterOneStep;
  };
  const Case cases[] = {
      // Identity calibration (rest straight down the screen): the reading is used as it is.
      {"landscape, factor 1", {0, 0, -1}, 10, true, {0.2f, 0.1f, -0.97f}, {5, 10, 0}},
      {"portrait, factor 1", {0, 0, -1}, 10, false, {0.2f, 0.1f, -0.97f}, {-10, 5, 0}},
      {"factor 0.5 closes half the angle", {0, 0, -1}, 5, true, {0.2f, 0.1f, -0.97f}, {2.5f, 5, 0}},
      {"no sensitivity stored: nothing moves",
       {0, 0, -1},
       -1,
       true,
       {0.2f, 0.1f, -0.97f},
       {0, 0, 0}},
      // Upright rest pose: holding the device upright is neutral.
      {"upright rest, held upright", {0, -1, 0}, 10, true, {0, -1, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Harness h(LegacyOptions());
    StoreRest(h, c.rest);
    // A negative entry leaves the key out of the store, which is a different case from storing
    // zero.
    if (c.storedSensitivity >= 0) h.store().SetFloat(Names::sensitivityValue, c.storedSensitivity);
    Accelerometer* a = LoadTilted(
        h, "Tilted",
        std::string(R"({"horizontalOrientation": )") + (c.landscape ? "true" : "false") + "}");
    ASSERT_NE(a, nullptr) << h.lastError();
    h.input().SetAcceleration(c.acceleration, true);
    Steps(h, 1);
    ExpectNear(a->euler(), c.eulerAfterOneStep, c.what);
    // The object's rotation is compared with the eased angles at factor 1, where a single step
    // brings both to the target.
    if (c.storedSensitivity == 10) {
      const Vec3 shown = ToEuler(a->transform().rotation());
      EXPECT_NEAR(Signed(shown.x), c.eulerAfterOneStep.x, 1e-3) << c.what;
      EXPECT_NEAR(Signed(shown.y), c.eulerAfterOneStep.y, 1e-3) << c.what;
    }
    // Without a stored sensitivity the factor is zero, so further steps must not build up any turn
    // either.
    if (c.storedSensitivity < 0) {
      Steps(h, 5);
      EXPECT_NEAR(AngleBetween(a->transform().rotation(), Quat()), 0, 1e-4) << c.what;
    }
  }
}

// The calibration is a pure rotation that takes the rest pose to straight down, so it keeps the
// length: (2, 0, 0) becomes (0, 0, -2). The pose (0, 0, 1) is the hard one, since it points
// exactly the opposite way and no single shortest turn exists.
TEST(Accelerometer, MapsTheRestPoseOntoStraightDown) {
  const Vec3 rests[] = {{0, 0, -1}, {0, -1, 0}, {0.3f, -0.5f, -0.8f}, {0, 0, 1}, {2, 0, 0}};
  for (Vec3 rest : rests) {
    Harness h(LegacyOptions());
    StoreRest(h, rest);
    Accelerometer* a = LoadTilted(h, "Tilted");
    ASSERT_NE(a, nullptr) << h.lastError();
    const float length = std::sqrt(Dot(rest, rest));
    ExpectNear(a->FixAcceleration(rest), {0, 0, -length}, "rest pose");
  }
  // A rest pose already straight down needs no turn, so any other reading must come through
  // unchanged.
  Harness h(LegacyOptions());
  StoreRest(h, {0, 0, -1});
  Accelerometer* a = LoadTilted(h, "Tilted");
  ASSERT_NE(a, nullptr);
  ExpectNear(a->FixAcceleration({0.25f, -0.5f, 0.75f}), {0.25f, -0.5f, 0.75f}, "identity");
}

// A zero vector has no direction and an infinite one cannot be normalised, so neither can serve as
// a rest pose, and readings then pass through as they are. The two settings fail apart: a bad pose
// leaves the stored sensitivity of 10 in force as factor 1, and a bad sensitivity falls back to
// 0.1.
TEST(Accelerometer, BadStoredValuesReadUncalibratedWithAWarning) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vec3 rest;
    float sensitivity;
    float expectSensitivity;
  };
  const Case cases[] = {
      {"zero rest pose", {0, 0, 0}, 10, 1},
      {"infinite rest pose", {inf, 0, -1}, 10, 1},
      {"infinite sensitivity keeps the default", {0, 0, -1}, inf, 0.1f},
  };
  for (const Case& c : cases) {
    Harness h(LegacyOptions());
    StoreRest(h, c.rest);
    h.store().SetFloat(Names::sensitivityValue, c.sensitivity);
    // Counted before the load, because the warning comes while the stored values are being read.
    const int warnings = LogCount(LogLevel::Warning);
    Accelerometer* a = LoadTilted(h, std::string("Bad ") + c.what);
    ASSERT_NE(a, nullptr) << h.lastError();
    EXPECT_GT(LogCount(LogLevel::Warning), warnings) << c.what;
    EXPECT_FLOAT_EQ(a->sensitivity(), c.expectSensitivity) << c.what;
    ExpectNear(a->FixAcceleration({0.2f, 0.1f, -0.97f}), {0.2f, 0.1f, -0.97f}, c.what);
    h.input().SetAcceleration({0.2f, 0.1f, -0.97f}, true);
    Steps(h, 3);
    // One infinite or NaN input would spread through the easing into the rotation and stay there,
    // so each component is checked after several steps.
    const Quat q = a->transform().rotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::isfinite(q.w))
        << c.what;
    EXPECT_GT(std::fabs(Signed(ToEuler(q).x)), 0.1f) << c.what << ": it still follows the tilt";
  }
}

// The ids tie the screen's fields to the text, the slider and the preview position. The slider
// runs from 0 to 10, the same scale as the stored sensitivity.
std::string CalibrationScene() {
  return Scene(R"(
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "live", "name": "Live", "components": [{"type": "RectPlacement"}, {"type": "Text"}]},
      {"id": "slider", "name": "Sensitivity", "components": [{"type": "RectPlacement"},
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10}}]}]},
    {"id": "at", "name": "PreviewAt", "position": [0, 1, 5]},
    {"name": "Calibration", "components": [{"type": "TiltCalibration", "fields": {
      "liveText": {"ref": "live"}, "sensitivity": {"ref": "slider"},
      "preview": {"template": "tilt_preview"}, "previewAt": {"ref": "at"}}}]})");
}

// Follows one visit to the screen: first the uncalibrated preview, then a calibration, then a
// change of sensitivity. Each of the two changes has to reach both the store and a newly built
// preview.
TEST(TiltCalibration, CalibrateStoresTheHeldPoseAndThePreviewFollowsAtOnce) {
  Harness h(LegacyOptions());
  ASSERT_TRUE(h.LoadSceneText(CalibrationScene())) << h.lastError();
  const Vec3 held{0.1f, -0.6f, -0.79f};
  h.input().SetAcceleration(held, false);  // the emulated tilt of a desktop
  Steps(h, 1);
  auto* screen = h.Find("Calibration")->Get<TiltCalibration>();
  Slider* slider = h.Find("Sensitivity")->Get<Slider>();
  // A fresh store: the slider offers the default, the preview is not calibrated yet.
  EXPECT_FLOAT_EQ(slider->value(), TiltCalibration::kDefaultSensitivity);
  EXPECT_NE(h.Find("Live")->Get<Text>()->text.find("not calibrated yet"), std::string::npos);
  // Held as a Ref to show later that calibrating destroys this preview and builds another, since
  // an Accelerometer takes its stored values at load.
  Ref<SceneObject> before = screen->currentPreview();
  ASSERT_TRUE(before);
  EXPECT_NEAR(before->transform().position().z, 5, 1e-5);

  // Moves the slider without telling anyone, so the sensitivity found in the store below must have
  // been written by FncCalibrate along with the pose.
  slider->SetValueWithoutNotify(10);
  screen->FncCalibrate();
  EXPECT_FLOAT_EQ(h.store().GetFloat(Prefs::AccelerometerX), held.x);
  EXPECT_FLOAT_EQ(h.store().GetFloat(Prefs::AccelerometerY), held.y);
  EXPECT_FLOAT_EQ(h.store().GetFloat(Prefs::AccelerometerZ), held.z);
  EXPECT_FLOAT_EQ(h.store().GetFloat(Names::sensitivityValue), 10);
  Steps(h, 1);
  EXPECT_FALSE(before) << "the old preview is replaced";
  Accelerometer* preview = screen->currentPreview()->Get<Accelerometer>();
  ASSERT_NE(preview, nullptr);
  // Held in the rest pose the preview stands level; tilted from it, it turns.
  EXPECT_NEAR(AngleBetween(preview->transform().rotation(), Quat()), 0, 0.05f);
  // The same y as the held pose but more x, so the turn seen in the preview comes from the
  // sideways change.
  h.input().SetAcceleration({0.4f, -0.6f, -0.69f}, false);
  Steps(h, 1);
  EXPECT_GT(std::fabs(Signed(preview->euler().y)), 5);
  EXPECT_EQ(h.Find("Live")->Get<Text>()->text.find("not calibrated yet"), std::string::npos);

  // Moving the slider stores the sensitivity alone and rebuilds the preview.
  slider->SetValue(3);
  // Called by hand, as the scene does not connect the slider to the screen.
  screen->FncSensitivity();
  EXPECT_FLOAT_EQ(h.store().GetFloat(Names::sensitivityValue), 3);
  // The stored 3 becomes the factor 0.3, and the rest pose from the calibration must survive the
  // rebuild.
  EXPECT_FLOAT_EQ(screen->currentPreview()->Get<Accelerometer>()->sensitivity(), 0.3f);
  EXPECT_FLOAT_EQ(h.store().GetFloat(Prefs::AccelerometerY), held.y);
  Steps(h, 1);
  EXPECT_NE(h.Find("Live")->Get<Text>()->text.find("\nsensitivity  3.0"), std::string::npos)
      << h.Find("Live")->Get<Text>()->text;
}

// Neither a zero reading nor one with NaN in it gives a direction to calibrate to. The whole
// calibration is refused with a warning: the sensitivity is not stored either, so the store never
// holds half of a calibration.
TEST(TiltCalibration, AReadingWithoutDirectionIsNotStored) {
  const Vec3 readings[] = {{0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, -1}};
  for (Vec3 reading : readings) {
    Harness h(LegacyOptions());
    ASSERT_TRUE(h.LoadSceneText(CalibrationScene())) << h.lastError();
    Steps(h, 1);
    // Set after the first step, so the screen starts up normally and meets the bad reading when it
    // calibrates.
    h.input().SetAcceleration(reading, false);
    const int warnings = LogCount(LogLevel::Warning);
    h.Find("Calibration")->Get<TiltCalibration>()->FncCalibrate();
    EXPECT_GT(LogCount(LogLevel::Warning), warnings);
    EXPECT_FALSE(h.store().HasKey(Prefs::AccelerometerX));
    EXPECT_FALSE(h.store().HasKey(Names::sensitivityValue));
    // The refusal reaches the live text on the next step, where the player can read it.
    Steps(h, 1);
    EXPECT_NE(h.Find("Live")->Get<Text>()->text.find("nothing stored"), std::string::npos);
  }
}

// With none of its fields set the screen could show nothing, so the load fails, and the message
// has to mention the preview.
TEST(TiltCalibration, RefusesAScreenWithoutPreviewOrSlider) {
  Harness h(LegacyOptions());
  EXPECT_FALSE(
      h.LoadSceneText(Scene(R"({"name": "C", "components": [{"type": "TiltCalibration"}]})")));
  EXPECT_NE(h.lastError().find("preview"), std::string::npos) << h.lastError();
}

}  // namespace
}  // namespace tinwing::game::test
