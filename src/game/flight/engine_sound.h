// The airplane's engine hum: keeps the looping engine sound of its object's AudioSource in step
// with the flight. Pitch and level follow the forward speed (a faster airplane, or one on nitro,
// hums higher and louder), and with an empty battery the motor winds down, so the hum falls
// through the dive. It changes only the source's pitch and volume; the clip stays the same.
//
// The source's volume as the content sets it is the level at CruiseSpeed.
#pragma once

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/physics.h"
#include "platform/ref.h"

namespace tinwing::game {

class PlayerControlsCustom;

class EngineSound : public Component {
 public:
  static constexpr const char* kTypeName = "EngineSound";

  float CruiseSpeed = 25;  // forward speed (units/s) at which the hum plays at pitch 1
  float PitchExponent =
      0.5f;  // pitch = (speed / CruiseSpeed) ^ this: twice the speed, +6 semitones
  float VolumeExponent = 0.5f;  // level follows the speed the same way (twice the speed, +3 dB)
  float MinPitch = 0.5f, MaxPitch = 2.0f;
  float MinLevel = 0.3f;       // fraction of the cruise level at a standstill
  float WindDownPitch = 0.6f;  // pitch and level factors the motor winds down to when the
  float WindDownLevel = 0.4f;  // battery is empty and no nitro runs
  float Response = 0.12f;      // seconds for the hum to follow about two thirds of a change

  // Pitch and level factor (times the cruise volume) the hum is heading for at `forwardSpeed`,
  // with the motor running or wound down.
  float TargetPitch(float forwardSpeed, bool motorRunning) const;
  float TargetLevel(float forwardSpeed, bool motorRunning) const;

  void OnStart() override;
  void OnFrame() override;
  std::string CheckFields() const override;
  static void Describe(TypeBuilder<EngineSound>& b);

 private:
  Ref<AudioSource> source_;
  Ref<RigidBody> body_;
  Ref<PlayerControlsCustom> controls_;
  float cruiseVolume_ = 1;
  float pitch_ = 1;
  float level_ = 1;
};

}  // namespace tinwing::game
