// The tilt calibration screen. It shows the live device tilt, the stored rest pose and the
// sensitivity; "Calibrate" (entry point FncCalibrate) stores the tilt held now as the rest pose
// ("AccelerometerX/Y/Z") and the slider's sensitivity ("SensitivityValue"); moving the slider
// (FncSensitivity) stores the sensitivity alone. After either it replaces its preview, a copy of
// the `preview` template that carries an Accelerometer, so the new calibration shows at once (an
// Accelerometer reads the store only when it is created). FncBack returns to the main menu through
// the scene fader.
//
// A tilt reading that is zero or not a number is not stored: the screen says so instead.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

class TiltCalibration : public Component {
 public:
  static constexpr const char* kTypeName = "TiltCalibration";
  // The slider's value is stored as it stands: the easing factor times 10.
  static constexpr float kDefaultSensitivity = 5;

  Ref<Text> liveText;        // the live tilt, the stored rest pose and the sensitivity
  Ref<Slider> sensitivity;   // 0..10, the stored "SensitivityValue"
  Ref<SceneObject> preview;  // template carrying an Accelerometer
  Ref<Transform> previewAt;  // where the preview stands (unset: this object)

  void FncCalibrate();
  void FncSensitivity();
  void FncBack();
  SceneObject* currentPreview() const { return shown_.get(); }

  void OnStart() override;
  void OnFrame() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<TiltCalibration>& b);

 private:
  void RebuildPreview();
  float SliderValue() const;

  Ref<SceneObject> shown_;
  bool refused_ = false;  // the last Calibrate had no usable reading
};

}  // namespace tinwing::game
