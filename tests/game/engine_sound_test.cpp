// The engine hum follows the flight: cruise, nitro, and the dive after the battery runs out.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/engine_sound.h"
#include "game_test_util.h"
#include "platform/audio.h"

namespace tinwing::game::test {
namespace {

TEST(EngineSound, PitchAndLevelFollowTheSpeed) {
  EngineSound hum;  // CruiseSpeed 25, exponents 0.5, pitch 0.5..2
  struct Case {
    float speed;
    bool motor;
    float pitch, level;
  };
  const Case cases[] = {
      {25, true, 1.0f, 1.0f},
      {50, true, std::sqrt(2.0f), std::sqrt(2.0f)},  // nitro's doubled speed: +6 semitones
      {6.25f, true, 0.5f, 0.5f},
      {0, true, 0.5f, 0.3f},                 // standing: lowest pitch, the idle level
      {-10, true, 0.5f, 0.3f},               // flying backwards counts as standing
      {1000, true, 2.0f, std::sqrt(40.0f)},  // pitch capped (the source clamps the level)
      {25, false, 0.6f, 0.4f},               // battery empty: the motor winds down
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(hum.TargetPitch(c.speed, c.motor), c.pitch, 1e-5f) << c.speed;
    EXPECT_NEAR(hum.TargetLevel(c.speed, c.motor), c.level, 1e-4f) << c.speed;
  }
}

// The fixture's Sparrow: dynamic, thrust 20 against drag 1 (cruise near 20 units/s), 4 s battery.
TEST(EngineSound, HumRisesOnNitroAndFallsThroughTheEmptyBatteryDive) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 0);
  ASSERT_NE(pc, nullptr);
  AudioSource* source = pc->object().Add<AudioSource>();
  source->playOnStart = false;
  source->volume = 0.4f;
  pc->object().Add<EngineSound>();
  Ref<AudioSource> alive(*source);

  PhysicsSteps(h, 100);  // 2 s: up to cruising speed
  const float cruisePitch = source->pitch, cruiseVolume = source->volume;
  EXPECT_GT(cruisePitch, 0.8f);
  EXPECT_LT(cruisePitch, 1.0f);
  EXPECT_NEAR(cruiseVolume, 0.4f * cruisePitch, 0.01f);  // level and pitch share the exponent

  pc->FncPickedNitro(0.2f);  // 1 s of doubled thrust
  PhysicsSteps(h, 45);
  EXPECT_GT(source->pitch, cruisePitch * 1.2f) << "nitro must sound higher";
  EXPECT_GT(source->volume, cruiseVolume * 1.2f);

  // Nitro over, then the battery runs out at 4 s: the airplane dives to the ground.
  while (pc->CurrentBatteryCharge() > 0) PhysicsSteps(h, 1);
  float lowest = source->pitch, quietest = source->volume;
  for (int i = 0; i < 200 && alive; ++i) {
    lowest = std::min(lowest, alive->pitch);
    quietest = std::min(quietest, alive->volume);
    PhysicsSteps(h, 1);
  }
  EXPECT_LT(lowest, cruisePitch * 0.85f) << "the hum must fall in the dive";
  EXPECT_LT(quietest, cruiseVolume * 0.7f);
}

}  // namespace
}  // namespace tinwing::game::test
