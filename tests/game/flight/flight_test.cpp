// The player's airplane: set-up from the catalog, battery, power-ups, distance, death, and the
// movement law (thrust, both steering laws, the clamp, the empty-battery dive).
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/game_test_util.h"
#include "platform/physics.h"

namespace tinwing::game::test {
namespace {

// Signed angle in degrees (-180..180) from a 0..360 Euler component.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
// ToEuler gives 0..360, so a raised nose comes back as 310 and reads here as -50. Negative pitch
// is nose up and positive is nose down, in the checks below too.
float Pitch(Quat q) { return Signed(ToEuler(q).x); }
// The bank around the forward axis. Steering right gives a negative roll, so a full right turn on
// the buttons reads -50 and not 310.
float Roll(Quat q) { return Signed(ToEuler(q).z); }

// The "Body" child leans by its own rules, so the tests check its rotation apart from the
// airplane's. The result of FindChild is dereferenced unchecked, so an airplane without a direct
// child of that name cannot be used here.
Transform& BodyOf(PlayerControlsCustom& pc) { return *pc.transform().FindChild("Body"); }
// The rotation of this rigid body is the airplane's own attitude, which the steering checks
// compare with that of the "Body" child.
RigidBody& RigidOf(PlayerControlsCustom& pc) { return *pc.object().Get<RigidBody>(); }

// Writes the position straight to the transform. The clamp, the fall check and the distance label
// react in the next physics step, so each caller steps the world before it checks a result.
void MoveTo(PlayerControlsCustom& pc, Vec3 p) { pc.transform().SetPosition(p); }

// FlyAirplane has already run one step when it returns, so the figures are those of an airplane
// that has just begun its run, with no power-up active.
TEST(AirplaneState, TakesItsFiguresFromItsCatalogRecord) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 2);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->forwardForce, 120);
  EXPECT_EQ(pc->sensitivity, 0.5f);
  // The record holds 110. One step of 0.02 s at one unit per second leaves 109.98.
  EXPECT_NEAR(pc->CurrentBatteryCharge(), 110 - 0.02f, 1e-4);
  // The magnet and the shield are switched through enabled(), while the nitro effect is an object
  // switched through activeSelf(). All three must start off.
  EXPECT_FALSE(pc->Plane_Magnet->enabled());
  EXPECT_FALSE(pc->Plane_Nitro->activeSelf());
  EXPECT_FALSE(pc->Plane_Shield->enabled());
  EXPECT_TRUE(pc->object().Get<Collider>()->enabled());
  EXPECT_EQ(h.world().screen().orientation(), ScreenOrientation::LandscapeLeft);
}

// One frame of 0.7 s takes more than the 0.5 in the battery. Plain subtraction would leave -0.2,
// so the exact comparison with 0 shows that the charge stops at the bottom.
TEST(AirplaneState, BatteryDrainsToExactlyZeroAndReportsIt) {
  Harness h(FixtureOptions());
  // The chosen airplane goes into the store before the scene loads, because the airplane is set up
  // from that choice.
  h.store().SetInt(Prefs::PlayerId, 3);  // battery 0.5
  ASSERT_TRUE(h.LoadSceneText(HudScene()));
  h.Step(1, 0.7f);
  PlayerControlsCustom* pc = Airplane(h);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->CurrentBatteryCharge(), 0.0f);
  EXPECT_EQ(Label(h, "Charge"), "0");
  // A further frame on an empty battery must not take the charge below zero.
  h.Step(1, 0.5f);
  EXPECT_EQ(pc->CurrentBatteryCharge(), 0.0f);
}

// The limit is tested before the ten is added, not after. From 79.98 two pickups give 99.98, which
// is still below 100, so the third adds its full ten and ends at 109.98. The fourth finds the
// charge above 100 and changes nothing.
TEST(AirplaneState, BatteryPickupAddsTenBelowOneHundredUncapped) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);  // 80 - one step
  ASSERT_NE(pc, nullptr);
  pc->FncIncreaseCharge();
  pc->FncIncreaseCharge();
  EXPECT_NEAR(pc->CurrentBatteryCharge(), 99.98f, 1e-3);
  pc->FncIncreaseCharge();
  EXPECT_NEAR(pc->CurrentBatteryCharge(), 109.98f, 1e-3);
  // The label drops the fraction: 109.98 shows as 109, where rounding would show 110.
  EXPECT_EQ(Label(h, "Charge"), "109");
  pc->FncIncreaseCharge();
  EXPECT_NEAR(pc->CurrentBatteryCharge(), 109.98f, 1e-3);
}

// The boundary itself needs a charge of exactly 100. The normal first step would leave 79.98 and
// miss it, so time is stopped after the load and before the first frame. Then 80 + 10 + 10 is
// exact in a float and can be compared with EXPECT_EQ.
TEST(AirplaneState, BatteryPickupLeavesAChargeOfExactlyOneHundred) {
  Harness h(FixtureOptions());
  h.store().SetInt(Prefs::PlayerId, 1);  // battery 80
  ASSERT_TRUE(h.LoadSceneText(HudScene()));
  h.world().time().SetTimeScale(0);  // a first frame that drains nothing
  h.Step(1);
  PlayerControlsCustom* pc = Airplane(h);
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(pc->CurrentBatteryCharge(), 80.0f);
  pc->FncIncreaseCharge();
  pc->FncIncreaseCharge();
  ASSERT_EQ(pc->CurrentBatteryCharge(), 100.0f);
  pc->FncIncreaseCharge();
  EXPECT_EQ(pc->CurrentBatteryCharge(), 100.0f) << "100 is not below 100";
  EXPECT_EQ(Label(h, "Charge"), "100");
}

// The label shows z / 5 cut toward zero: 14.9 / 5 = 2.98 gives 2, and -7.5 / 5 = -1.5 gives -1,
// where rounding down would give -2. The big case checks that a distance near the top of the int
// range still prints whole.
TEST(AirplaneState, DistanceIsWholeUnitsOfFiveTowardZero) {
  struct Case {
    float dz;
    const char* shown;
  } cases[] = {{14.9f, "2"}, {4.9f, "0"}, {25.0f, "5"}, {-7.5f, "-1"}, {2147483520.0f, "429496704"},
               {0.0f, "0"}};  // the largest float below 2^31 fits an int
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);  // kinematic: stays where it is put
  ASSERT_NE(pc, nullptr);
  for (const Case& c : cases) {
    MoveTo(*pc, {0, 5, c.dz});
    // The label is refreshed by the step, not by the move, so it has to run before the text is
    // read.
    PhysicsSteps(h, 1);
    EXPECT_EQ(Label(h, "Distance"), c.shown) << "dz " << c.dz;
  }
}

// Level 1 lasts 5 s and level 2 lasts 10 s. A new pickup replaces the time left, even when that
// shortens it: with 8 s left a level 1 pickup gives 5 s, neither 8 nor 13. The checks at 4.9 s and
// 5.1 s bracket the end.
TEST(AirplaneState, PowerUpTimersAreSetNotExtended) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);
  ASSERT_NE(pc, nullptr);
  // Level 1 while 8 s remain: 5 s from now.
  pc->FncPickedMagnet(2);
  h.StepSeconds(2.0f, 0.02f);
  pc->FncPickedMagnet(1);
  h.StepSeconds(4.9f, 0.02f);
  EXPECT_TRUE(pc->IsMagnetActive());
  EXPECT_TRUE(pc->Plane_Magnet->enabled());
  h.StepSeconds(0.2f, 0.02f);
  EXPECT_FALSE(pc->IsMagnetActive());
  EXPECT_FALSE(pc->Plane_Magnet->enabled());
  // Level 2 while 8 s remain: 10 s from now.
  pc->FncPickedShield(2);
  h.StepSeconds(2.0f, 0.02f);
  pc->FncPickedShield(2);
  // With 8 s left another level 2 pickup gives 10 s again, not 18, so the shield still holds at
  // 9.9 s and is gone at 10.1 s.
  h.StepSeconds(9.9f, 0.02f);
  EXPECT_TRUE(pc->IsShieldActive());
  h.StepSeconds(0.2f, 0.02f);
  EXPECT_FALSE(pc->IsShieldActive());
  // A timer shorter than the frame runs out in that frame, effect and all.
  pc->FncPickedNitro(0.002f);
  PhysicsSteps(h, 1);
  // The nitro object must still exist after its timer has run out, because it is switched off and
  // not destroyed. The check also comes before the dereference two lines down.
  EXPECT_TRUE(pc->Plane_Nitro);
  EXPECT_FALSE(pc->IsNitroActive());
  EXPECT_FALSE(pc->Plane_Nitro->activeSelf());
}

// The key is down for a single step, so one press starts one timer of 5 s. Counting that step, the
// power-up is checked at about 4.92 s and again at about 5.12 s.
TEST(AirplaneState, ShortcutKeysStartFiveSecondPowerUps) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);
  ASSERT_NE(pc, nullptr);
  h.input().SetKey(Key::N, true);
  PhysicsSteps(h, 1);
  h.input().SetKey(Key::N, false);
  EXPECT_TRUE(pc->IsNitroActive());
  EXPECT_TRUE(pc->Plane_Nitro->activeSelf());
  // Nitro switches the airplane's collider off while it lasts, and the end of the timer has to
  // switch it on again, as the last check shows.
  EXPECT_FALSE(pc->object().Get<Collider>()->enabled());
  h.StepSeconds(4.9f, 0.02f);
  EXPECT_TRUE(pc->IsNitroActive());
  h.StepSeconds(0.2f, 0.02f);
  EXPECT_FALSE(pc->IsNitroActive());
  EXPECT_TRUE(pc->object().Get<Collider>()->enabled());
}

// A copy of the airplane in a scene without gameplay takes its figures from the catalog but does
// not run its battery, timers, fall check or level start.
TEST(AirplaneState, DisplayCopyOutsideGameplayOnlySetsItselfUp) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": []})", "S2_SelectLevel", 2));
  DataAirplanes* catalog = DataAirplanes::Instance();
  ASSERT_NE(catalog, nullptr);
  SceneObject& copy =
      h.world().Copy(*catalog->Airplanes[2].PlayerAirplane, {0, 0.5f, 0}, Quat::Identity());
  auto* pc = copy.Get<PlayerControlsCustom>();
  h.input().SetKey(Key::M, true);
  PhysicsSteps(h, 1);
  h.input().SetKey(Key::M, false);
  // Six seconds is longer than the 5 s a key press gives, so a running timer would have ended by
  // the checks below.
  h.StepSeconds(6.0f, 0.02f);
  EXPECT_EQ(pc->forwardForce, 120);
  EXPECT_EQ(pc->CurrentBatteryCharge(), 110);  // no drain, and no fall at height 0.5
  EXPECT_TRUE(pc->IsMagnetActive());           // the timer never runs down here
  // The key press sets the magnet's state, but its visible effect stays off outside gameplay.
  EXPECT_FALSE(pc->Plane_Magnet->enabled());
  EXPECT_FALSE(ScManager::Instance().IsLevelStarted);
  // The copy sits just above the ground for the whole wait and must still exist at the end.
  EXPECT_TRUE(Ref<SceneObject>(&copy));
}

// The fall check includes zero: a height of 0.01 keeps flying and a height of 0 ends the run. The
// clamp would normally lift the airplane to 2 and hide this, so its lower limit is moved below the
// ground first.
TEST(AirplaneDeath, FallToExactlyZeroEndsTheRunAndPausesOneSecondLater) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);
  ASSERT_NE(pc, nullptr);
  pc->Y_Min = -5;  // let the clamp keep it low
  MoveTo(*pc, {0, 0.01f, 3});
  PhysicsSteps(h, 1);
  EXPECT_TRUE(ScManager::Instance().IsLevelStarted);

  const int runsBefore = h.world().runStats().runs;
  // The step below destroys the airplane, after which pc points to nothing. The Ref turns false
  // instead, so it is the one to ask from here on.
  Ref<SceneObject> plane = &pc->object();
  MoveTo(*pc, {0, 0, 3});
  PhysicsSteps(h, 1);
  EXPECT_FALSE(plane);
  EXPECT_FALSE(ScManager::Instance().IsLevelStarted);
  // One crash counts as one run, so the counter must rise by exactly one.
  EXPECT_EQ(h.world().runStats().runs, runsBefore + 1);
  EXPECT_TRUE(h.world().runStats().levelEnded);
  // The explosion must stand where the airplane died, which shows that the position was taken
  // before the object was gone.
  SceneObject* explosion = h.Find("Explosion");
  ASSERT_NE(explosion, nullptr);
  EXPECT_NEAR(Distance(explosion->transform().position(), {0, 0, 3}), 0, 1e-4);
  EXPECT_NE(h.Find("Pieces"), nullptr);

  // Nothing counts once the run is over.
  const int bank = h.store().GetInt(Prefs::MoneyInBank);
  UiManager::Instance().FncCoinsCollected(5);
  EXPECT_EQ(h.store().GetInt(Prefs::MoneyInBank), bank);
  EXPECT_EQ(Label(h, "Coins"), "0");

  // The end screen and the pause come together, one second after the crash: nothing at 0.9 s, both
  // at 1.1 s. FindAny is used because the panel has to be found while it is still inactive.
  h.StepSeconds(0.9f, 0.02f);
  EXPECT_FALSE(h.FindAny("LevelComplete")->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 1.0f);
  h.StepSeconds(0.2f, 0.02f);
  EXPECT_TRUE(h.FindAny("LevelComplete")->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

// The dynamic airplane flies into a wall across the corridor 15 units ahead.
TEST(AirplaneDeath, ShieldAndNitroPassThroughTrafficAndNothingElseDoes) {
  // The text starts with a comma because it is appended to the scene's list of objects. The wall
  // spans -15..15 across and -10..20 in height, more than the box of -10..10 by 2..12 the airplane
  // is held in, so it cannot be flown around. It fills z 14 to 16.
  const std::string wall =
      R"(, {"name": "Truck", "tag": "Enemy", "position": [0, 5, 15],
            "components": [{"type": "BoxCollider", "fields": {"size": [30, 30, 2]}}]})";
  struct Case {
    Key key;
    bool survives;
  } cases[] = {{Key::None, false}, {Key::B, true}, {Key::N, true}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    PlayerControlsCustom* pc = FlyAirplane(h, 2, 0, wall);
    ASSERT_NE(pc, nullptr);
    Ref<SceneObject> plane = &pc->object();
    const int runsBefore = h.world().runStats().runs;
    // The power-up starts before the flight and lasts 5 s, which covers the 3 s needed to get
    // through the wall.
    if (c.key != Key::None) {
      h.input().SetKey(c.key, true);
      PhysicsSteps(h, 1);
      h.input().SetKey(c.key, false);
    }
    h.StepSeconds(3.0f, 0.02f);
    EXPECT_EQ(static_cast<bool>(plane), c.survives) << "key " << static_cast<int>(c.key);
    EXPECT_EQ(h.world().runStats().runs, runsBefore + (c.survives ? 0 : 1));
    if (c.survives) {
      // The far face of the wall is at z 16, so a position beyond 20 proves the airplane went
      // through and was not merely stopped in front.
      EXPECT_GT(plane->transform().position().z, 20);
      EXPECT_TRUE(ScManager::Instance().IsLevelStarted);
      // The first step, 3 s and 2.2 s add up to about 5.22 s, just past the end of the power-up.
      h.StepSeconds(2.2f, 0.02f);
      EXPECT_TRUE(plane->Get<Collider>()->enabled());  // on again when the power-up ends
    }
  }
}

// Full deflection aims at 50 degrees. With a sensitivity of 1 the blend covers the whole way in
// one step, so the target can be checked directly, without waiting for the easing.
TEST(FlightControl, ButtonSteeringReachesItsTargetsAndEasesBackAtTheTop) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);
  ASSERT_NE(pc, nullptr);
  pc->sensitivity = 1;  // one step reaches the target
  h.input().SetVirtualAxis("Vertical", -1);
  PhysicsSteps(h, 1);
  EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), -50, 1e-2);  // nose up
  EXPECT_NEAR(Pitch(BodyOf(*pc).rotation()), -50, 1e-2);

  // The top margin begins at 12 - 1 = 11. Above it a climb is refused although the axis is still
  // held: the airplane levels at once, and the body loses a fifth of its angle per step, from -50
  // to -40 and then to -32.
  MoveTo(*pc, {0, 11.5f, 0});  // above Y_Max - 1 with charge left
  PhysicsSteps(h, 1);
  EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), 0, 1e-2);
  EXPECT_NEAR(Pitch(BodyOf(*pc).rotation()), -40, 1e-2);  // eases by 0.2 per step
  PhysicsSteps(h, 1);
  EXPECT_NEAR(Pitch(BodyOf(*pc).rotation()), -32, 1e-2);
  h.input().SetVirtualAxis("Vertical", 0);
}

// The law lowers the nose for a positive "Vertical" (Up, like a flight stick); the stored
// up/down inversion turns the axis over first, and the top of the box then holds back the Down
// that climbs. A stored number other than 0 or 1 reads as no inversion.
TEST(FlightControl, InvertUpDownTurnsTheVerticalAxisOver) {
  // The two rows at height 11.5 are inside the top margin. With inversion stored, a positive axis
  // climbs and is held at 0, while a negative axis dives and still reaches 50, so the block
  // follows the turned axis and not the raw one.
  struct Case {
    int stored;
    float axis;
    float height;
    float pitch;
  } cases[] = {{0, 1, 6, 50}, {0, -1, 6, -50},  {1, 1, 6, -50},    {1, -1, 6, 50},
               {7, 1, 6, 50}, {1, 1, 11.5f, 0}, {1, -1, 11.5f, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", axis " + std::to_string(c.axis) +
                 ", height " + std::to_string(c.height));
    Harness h(FixtureOptions());
    // Stored before FlyAirplane, since the airplane has its inversion setting by the time that
    // call returns.
    h.store().SetInt(Prefs::InvertVertical, c.stored);
    PlayerControlsCustom* pc = FlyAirplane(h, 1);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->invertVertical(), c.stored == 1);
    pc->sensitivity = 1;  // one step reaches the target
    MoveTo(*pc, {0, c.height, 0});
    h.input().SetVirtualAxis("Vertical", c.axis);
    PhysicsSteps(h, 1);
    EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), c.pitch, 1e-2);
    h.input().SetVirtualAxis("Vertical", 0);
  }
}

// Away from the edge one step moves the airplane by 0.2 and banks it to -50. At 9.5, past the
// margin at 10 - 1 = 9, the same held axis moves it no further, and the bank eases by a fifth to
// -40.
TEST(FlightControl, ButtonSteeringMovesSidewaysAndStopsAtTheEdge) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);
  ASSERT_NE(pc, nullptr);
  pc->sensitivity = 1;
  h.input().SetVirtualAxis("Horizontal", 1);
  PhysicsSteps(h, 1);
  EXPECT_NEAR(pc->transform().position().x, 0.2f, 1e-4);  // turnSpeed 0.2 per step
  EXPECT_NEAR(Roll(BodyOf(*pc).rotation()), -50, 1e-2);

  MoveTo(*pc, {9.5f, 5, 0});  // beyond X_Max - 1
  PhysicsSteps(h, 1);
  EXPECT_NEAR(pc->transform().position().x, 9.5f, 1e-4);
  EXPECT_NEAR(Roll(BodyOf(*pc).rotation()), -40, 1e-2);
  h.input().SetVirtualAxis("Horizontal", 0);
}

// The same reading under tilt steering would pitch the airplane to -62.5 and shift it sideways, so
// an unchanged pose after ten steps shows that the device tilt is not mixed in.
TEST(FlightControl, ButtonSteeringIgnoresTilt) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1, Values::ControlTypeButtons);
  ASSERT_NE(pc, nullptr);
  h.input().SetAcceleration({1, -0.9f, 0}, true);
  PhysicsSteps(h, 10);
  EXPECT_NEAR(pc->transform().position().x, 0, 1e-5);
  EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), 0, 1e-3);
}

// The pitch target is 125 degrees per g away from the neutral reading of -0.4: -0.9 is half a g
// below it and gives -62.5, and -0.2 is 0.2 above it and gives 25.
TEST(FlightControl, TiltSteeringAimsAtItsPitchTargetAndIgnoresTheJoystick) {
  struct Case {
    float accelerationY;
    float target;
  } cases[] = {{-0.9f, -62.5f}, {-0.4f, 0.0f}, {-0.2f, 25.0f}};
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    // The reading is set before FlyAirplane because the step inside that call already steers by
    // it, and the first check measures that step: -62.5 x 0.8 x 0.6 = -30.
    h.input().SetAcceleration({0, c.accelerationY, 0}, true);
    h.input().SetVirtualAxis("Horizontal", 1);
    PlayerControlsCustom* pc = FlyAirplane(h, 1, Values::ControlTypeAccelerometer);
    ASSERT_NE(pc, nullptr);
    // The first step eases the pitch state by the fixed 0.8, then the rotation follows it by the
    // catalog's handling (0.6, a normalised blend, so close to but not exactly 0.6 of the angle).
    EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), c.target * 0.8f * 0.6f, 0.25) << c.accelerationY;
    pc->sensitivity = 1;
    // Each step leaves a fifth of the remaining pitch error, so twenty steps bring it far below
    // the tolerance.
    PhysicsSteps(h, 20);
    EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), c.target, 1e-2) << c.accelerationY;
    EXPECT_NEAR(Pitch(BodyOf(*pc).rotation()), c.target, 1e-2) << c.accelerationY;
    EXPECT_NEAR(pc->transform().position().x, 0, 1e-5);  // the joystick is ignored
    h.input().SetVirtualAxis("Horizontal", 0);
  }
}

TEST(FlightControl, TiltSteeringBlocksTheAirplaneAndTheBodyAtDifferentMargins) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1, Values::ControlTypeAccelerometer);
  ASSERT_NE(pc, nullptr);
  pc->sensitivity = 1;
  h.input().SetAcceleration({0, -0.9f, 0}, true);
  // Lets both pitches settle on -62.5 first, so that the single steps below start from a known
  // angle.
  PhysicsSteps(h, 25);
  MoveTo(*pc, {0, 11.5f, 0});  // inside Y_Max - 0.2 but beyond Y_Max - 1
  PhysicsSteps(h, 1);
  EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), -62.5f, 1e-2);
  EXPECT_NEAR(Pitch(BodyOf(*pc).rotation()), -50, 1e-2);
  MoveTo(*pc, {0, 11.9f, 0});  // beyond both
  PhysicsSteps(h, 1);
  EXPECT_NEAR(Pitch(RigidOf(*pc).rotation()), -50, 1e-2);

  // A y of -0.4 is the neutral pitch reading, so this part tests the sideways law alone.
  h.input().SetAcceleration({1, -0.4f, 0}, true);  // full right tilt
  MoveTo(*pc, {0, 5, 0});
  PhysicsSteps(h, 1);
  EXPECT_NEAR(pc->transform().position().x, 1.0f, 1e-4);  // 0.2 x 5 per step
  EXPECT_NEAR(Roll(BodyOf(*pc).rotation()), -20, 1e-2);   // eases by 0.2 towards -100
  // Past the side margin at 9 the airplane stays put under full tilt, and the bank falls by a
  // fifth, from -20 to -16.
  MoveTo(*pc, {9.5f, 5, 0});
  PhysicsSteps(h, 1);
  EXPECT_NEAR(pc->transform().position().x, 9.5f, 1e-4);
  EXPECT_NEAR(Roll(BodyOf(*pc).rotation()), -16, 1e-2);
}

// Each case puts the airplane outside one side of the box, and one step brings it back to that
// limit: 10 or -10 across, 12 or 2 in height. The forward position of 4 must come through
// unchanged.
TEST(FlightControl, ClampHoldsTheBoxOnlyWhileTheBatteryHasCharge) {
  Harness h(FixtureOptions());
  PlayerControlsCustom* pc = FlyAirplane(h, 1);
  ASSERT_NE(pc, nullptr);
  struct Case {
    Vec3 put, expected;
  } cases[] = {{{13, 5, 4}, {10, 5, 4}},
               {{-13, 5, 4}, {-10, 5, 4}},
               {{0, 20, 4}, {0, 12, 4}},
               {{0, 1, 4}, {0, 2, 4}}};
  for (const Case& c : cases) {
    MoveTo(*pc, c.put);
    PhysicsSteps(h, 1);
    EXPECT_NEAR(Distance(pc->transform().position(), c.expected), 0, 1e-4)
        << c.put.x << "," << c.put.y;
  }

  Harness empty(FixtureOptions());
  empty.store().SetInt(Prefs::PlayerId, 3);  // battery 0.5
  ASSERT_TRUE(empty.LoadSceneText(HudScene()));
  // A frame longer than the battery lasts empties it before the airplane is placed.
  empty.Step(1, 0.7f);
  PlayerControlsCustom* drained = Airplane(empty);
  ASSERT_NE(drained, nullptr);
  drained->sensitivity = 1;
  // This spot is both outside the side limit and inside the top margin, so one step shows that
  // neither the clamp nor the climb block works without charge.
  MoveTo(*drained, {13, 11.5f, 4});
  empty.input().SetVirtualAxis("Vertical", -1);
  PhysicsSteps(empty, 1);
  EXPECT_NEAR(drained->transform().position().x, 13, 1e-4);     // no clamp
  EXPECT_NEAR(Pitch(RigidOf(*drained).rotation()), -50, 1e-2);  // pitch not blocked
}

// A whole run from a scene file: thrust inside the box while there is charge, then the dive
// through the floor of the box to the ground, the end of the run and the pause.
TEST(FlightControl, EmptyBatteryDivesOutOfTheBoxAndEndsTheRun) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadScene("flight_run"));
  PhysicsSteps(h, 1);
  PlayerControlsCustom* pc = Airplane(h);
  ASSERT_NE(pc, nullptr);
  Ref<SceneObject> plane = &pc->object();
  const int runsBefore = h.world().runStats().runs;
  // The start values lose to any real reading: 100 lies above the box, and -1 would fail the
  // distance check below if no charged step were ever seen.
  float lowest = 100, zAtEmpty = -1;
  // The bound keeps a run that never ends from hanging the test. The loop also tests the Ref
  // before each pass, because pc is unusable once the airplane is destroyed.
  for (int i = 0; i < 600 && plane; ++i) {
    if (pc->CurrentBatteryCharge() > 0) {
      EXPECT_GE(plane->transform().position().y, 2 - 1e-3);  // held in the box
      zAtEmpty = plane->transform().position().z;
    } else {
      lowest = std::min(lowest, plane->transform().position().y);
    }
    PhysicsSteps(h, 1);
  }
  EXPECT_FALSE(plane);
  EXPECT_GT(zAtEmpty, 20);  // it flew forward under thrust first
  EXPECT_LT(lowest, 2);     // below Y_Min before the ground
  EXPECT_EQ(h.world().runStats().runs, runsBefore + 1);
  // The label counts whole units of five, so more than 3 means at least 20 units flown.
  EXPECT_GT(std::stoi(Label(h, "Distance")), 3);
  h.StepSeconds(1.1f, 0.02f);
  EXPECT_TRUE(h.FindAny("LevelComplete")->activeSelf());
  EXPECT_EQ(h.world().time().timeScale(), 0.0f);
}

}  // namespace
}  // namespace tinwing::game::test
