/*
 * Drives an AudioSource's pitch and volume from flight. OnStart caches the sibling components and
 * records the source's volume as the cruise reference. Each OnFrame then measures forward speed
 * and motor state, asks TargetPitch and TargetLevel where the sound should head, and moves the
 * kept pitch_ and level_ part of the way before writing them to the source.
 */
#include "game/flight/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "game/flight/player_controls_custom.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game {

void EngineSound::Describe(TypeBuilder<EngineSound>& b) {
  b.Field<&EngineSound::CruiseSpeed>("CruiseSpeed")
      .Field<&EngineSound::PitchExponent>("PitchExponent")
      .Field<&EngineSound::VolumeExponent>("VolumeExponent")
      .Field<&EngineSound::MinPitch>("MinPitch")
      .Field<&EngineSound::MaxPitch>("MaxPitch")
      .Field<&EngineSound::MinLevel>("MinLevel")
      .Field<&EngineSound::WindDownPitch>("WindDownPitch")
      .Field<&EngineSound::WindDownLevel>("WindDownLevel")
      .Field<&EngineSound::Response>("Response");
}

std::string EngineSound::CheckFields() const {
  // The comparisons are written negated so that NaN, which fails every ordering test, is rejected
  // as well.
  if (!(CruiseSpeed > 0) || !std::isfinite(CruiseSpeed))
    return "CruiseSpeed: expected a speed above 0";
  if (!(MinPitch > 0) || !(MaxPitch >= MinPitch) || !std::isfinite(MaxPitch))
    return "MinPitch, MaxPitch: expected 0 < MinPitch <= MaxPitch";
  if (!(Response >= 0) || !std::isfinite(Response)) return "Response: expected seconds, 0 or more";
  return {};
}

float EngineSound::TargetPitch(float forwardSpeed, bool motorRunning) const {
  // Flying backwards counts as standing still, which also keeps a negative base out of pow.
  const float ratio = std::max(0.0f, forwardSpeed) / CruiseSpeed;
  const float pitch = std::clamp(std::pow(ratio, PitchExponent), MinPitch, MaxPitch);
  // With the defaults, speed 50 gives a ratio of 2 and a pitch of about 1.41, or about 0.85 wound
  // down. MinPitch still bounds the wound-down pitch.
  return motorRunning ? pitch : std::max(MinPitch, pitch * WindDownPitch);
}

float EngineSound::TargetLevel(float forwardSpeed, bool motorRunning) const {
  const float ratio = std::max(0.0f, forwardSpeed) / CruiseSpeed;
  // The level has a floor but no ceiling: by default, speed 100 gives 2. Winding down applies
  // after the floor, so a standstill gives 0.3 * 0.4 = 0.12.
  const float level = std::max(MinLevel, std::pow(ratio, VolumeExponent));
  return motorRunning ? level : level * WindDownLevel;
}

void EngineSound::OnStart() {
  source_ = object().Get<AudioSource>();
  body_ = object().Get<RigidBody>();
  controls_ = object().Get<PlayerControlsCustom>();
  if (!source_) {
    LogWarningOnce("EngineSound.source." + object().name(),
                   "engine sound on \"" + object().name() + "\" has no AudioSource to drive");
    return;
  }
  // This must be read before the first OnFrame overwrites the source's volume.
  cruiseVolume_ = source_->volume;
  pitch_ = TargetPitch(0, true);
  level_ = TargetLevel(0, true);
}

void EngineSound::OnFrame() {
  AudioSource* source = source_.get();
  if (!source) return;
  float speed = 0;
  if (const RigidBody* body = body_.get()) speed = Dot(body->velocity(), transform().forward());
  // Without a controls component the motor counts as running.
  bool motorRunning = true;
  if (const PlayerControlsCustom* controls = controls_.get())
    motorRunning = controls->IsNitroActive() || controls->CurrentBatteryCharge() > 0;
  // Eases towards the target on real time, so the hum also settles while the game is paused.
  const float dt = world().time().unscaledDeltaTime();
  // The exponential makes the easing independent of frame rate: two frames of 0.06 s cover the
  // same share, about 63 percent at the default Response, as one of 0.12 s. A Response of 0 jumps
  // straight to the target and avoids the division.
  const float follow = Response > 0 ? 1.0f - std::exp(-dt / Response) : 1.0f;
  pitch_ += (TargetPitch(speed, motorRunning) - pitch_) * follow;
  level_ += (TargetLevel(speed, motorRunning) - level_) * follow;
  source->pitch = pitch_;
  // Scaling the recorded volume, not the current one, keeps the factor from compounding frame
  // after frame.
  source->volume = cruiseVolume_ * level_;
}

}  // namespace tinwing::game
