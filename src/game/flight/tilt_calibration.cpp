/*
 * Keeps the accelerometer rest pose and the sensitivity in the preference store and shows them as
 * text. The store is the shared state: the slider is filled from it at start, and each frame reads
 * the rest pose back from it, so the text shows what is stored. FncCalibrate and FncSensitivity
 * must write the store before they call RebuildPreview, because the new copy picks up its
 * calibration as it is created.
 */
#include "game/flight/tilt_calibration.h"

#include <cmath>
#include <cstdio>

#include "game/core/constants.h"
#include "game/sceneflow/scene_fader.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// A reading shorter than this (in g) has no direction to calibrate against.
constexpr float kShortestReading = 1e-4f;

std::string Vector(Vec3 v) {
  char text[96];
  std::snprintf(text, sizeof text, "x %+.2f   y %+.2f   z %+.2f", v.x, v.y, v.z);
  return text;
}

}  // namespace

void TiltCalibration::Describe(TypeBuilder<TiltCalibration>& b) {
  b.Field<&TiltCalibration::liveText>("liveText")
      .Field<&TiltCalibration::sensitivity>("sensitivity")
      .Field<&TiltCalibration::preview>("preview")
      .Field<&TiltCalibration::previewAt>("previewAt")
      .Entry("FncCalibrate", EntryArgKind::None,
             [](TiltCalibration& c, const EntryArgs&) { c.FncCalibrate(); })
      .Entry("FncSensitivity", EntryArgKind::None,
             [](TiltCalibration& c, const EntryArgs&) { c.FncSensitivity(); })
      .Entry("FncBack", EntryArgKind::None,
             [](TiltCalibration& c, const EntryArgs&) { c.FncBack(); });
}

std::string TiltCalibration::CheckFields() const {
  if (!preview) return "preview: no preview template is set";
  if (!sensitivity) return "sensitivity: no slider is set";
  return {};
}

void TiltCalibration::OnStart() {
  PreferenceStore& store = world().store();
  float stored = store.GetFloat(Names::sensitivityValue);
  // The key is tested for presence, so a stored 0 is kept as a setting. A missing key or a value
  // that is not finite gives the default of 5.
  if (!store.HasKey(Names::sensitivityValue) || !std::isfinite(stored))
    stored = kDefaultSensitivity;
  // Filling the slider is not the player moving it, so no change is announced.
  if (sensitivity) sensitivity->SetValueWithoutNotify(stored);
  RebuildPreview();
}

float TiltCalibration::SliderValue() const {
  return sensitivity ? sensitivity->value() : kDefaultSensitivity;
}

void TiltCalibration::FncCalibrate() {
  const Vec3 reading = world().input().acceleration();
  // The finite test is needed beside the length test: a NaN length compares false with <, so it
  // would pass as usable.
  if (!IsFinite(reading) || std::sqrt(Dot(reading, reading)) < kShortestReading) {
    LogWarning("tilt calibration: the device gives no usable tilt reading (" + Vector(reading) +
               "); nothing was stored");
    refused_ = true;
    return;
  }
  refused_ = false;
  PreferenceStore& store = world().store();
  store.SetFloat(Prefs::AccelerometerX, reading.x);
  store.SetFloat(Prefs::AccelerometerY, reading.y);
  store.SetFloat(Prefs::AccelerometerZ, reading.z);
  store.SetFloat(Names::sensitivityValue, SliderValue());
  RebuildPreview();
}

void TiltCalibration::FncSensitivity() {
  world().store().SetFloat(Names::sensitivityValue, SliderValue());
  RebuildPreview();
}

void TiltCalibration::FncBack() { SceneFader::Instance().LoadScene(Scenes::MainMenu); }

void TiltCalibration::RebuildPreview() {
  if (!preview) return;
  // The earlier copy is destroyed before shown_ is overwritten; otherwise each calibration would
  // leave another preview standing in the scene.
  if (SceneObject* old = shown_.get()) world().Destroy(*old);
  const Transform& at = previewAt ? *previewAt : transform();
  shown_ = &world().Copy(*preview, at.position(), at.rotation());
}

void TiltCalibration::OnFrame() {
  if (!liveText) return;
  PreferenceStore& store = world().store();
  const Vec3 rest(store.GetFloat(Prefs::AccelerometerX), store.GetFloat(Prefs::AccelerometerY),
                  store.GetFloat(Prefs::AccelerometerZ));
  // Uses the limit of FncCalibrate, so a stored pose of all zeros reads as not calibrated.
  const bool calibrated = IsFinite(rest) && std::sqrt(Dot(rest, rest)) >= kShortestReading;
  std::string text = "tilt now   " + Vector(world().input().acceleration()) + "\nrest pose  " +
                     (calibrated ? Vector(rest) : std::string("not calibrated yet"));
  char sensitivityLine[48];
  std::snprintf(sensitivityLine, sizeof sensitivityLine, "\nsensitivity  %.1f", SliderValue());
  text += sensitivityLine;
  if (refused_) text += "\nno usable tilt reading: nothing stored";
  // The widget is written only when the text differs, so a steady reading causes no change.
  if (liveText->text != text) liveText->text = text;
}

}  // namespace tinwing::game
