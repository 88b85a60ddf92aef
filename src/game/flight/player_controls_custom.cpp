/*
 * Sets the airplane up, runs its battery and power-up timers each frame, and ends its run.
 * Creation finds the effects, and the start records the origin of the distance, opens the level
 * and loads the catalog figures. From then on the frame code counts charge and timers down, and
 * the physics step reads them to choose the thrust. A fatal contact and a fall both end in the
 * same routine, which closes the level through the manager's shared IsLevelStarted flag. That flag
 * gates the frame, physics and collision code alike.
 */
#include "game/flight/player_controls_custom.h"

#include <climits>
#include <cmath>
#include <string>

#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/core/prefs.h"
#include "game/core/sc_manager.h"
#include "game/flight/rumble.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Seconds a power-up started from the keyboard lasts.
constexpr float kShortcutPowerSeconds = 5;
// Seconds of power-up per pickup level.
constexpr float kPowerSecondsPerLevel = 5;
// What a battery pickup adds, and the charge from which it adds nothing.
constexpr float kBatteryPickupCharge = 10;
constexpr float kBatteryPickupBelow = 100;
// World units per unit of distance shown.
constexpr int kUnitsPerDistance = 5;

// Truncates toward zero into the int range (non-finite reads 0).
int TruncateToInt(float v) {
  if (!std::isfinite(v)) return 0;
  // 2^31 is the first float past INT_MAX; every float below it truncates exactly.
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  // Converting a float outside the int range is undefined behaviour, so the tests above have to
  // come first. In range the fraction is dropped: -7.9 becomes -7.
  return static_cast<int>(v);
}

}  // namespace

void PlayerControlsCustom::Describe(TypeBuilder<PlayerControlsCustom>& b) {
  b.Field<&PlayerControlsCustom::AirplaneId>("AirplaneId")
      .Field<&PlayerControlsCustom::turnSpeed>("turnSpeed")
      .Field<&PlayerControlsCustom::maxTurnLeanHorizontal>("maxTurnLeanHorizontal")
      .Field<&PlayerControlsCustom::maxTiltVertical>("maxTiltVertical")
      .Field<&PlayerControlsCustom::sensitivity>("sensitivity")
      .Field<&PlayerControlsCustom::forwardForce>("forwardForce")
      .Field<&PlayerControlsCustom::horizontalOrientation>("horizontalOrientation")
      .Field<&PlayerControlsCustom::NitroForceMult>("NitroForceMult")
      .Field<&PlayerControlsCustom::explosion>("explosion")
      .Field<&PlayerControlsCustom::pieces>("pieces")
      .Field<&PlayerControlsCustom::X_Min>("X_Min")
      .Field<&PlayerControlsCustom::X_Max>("X_Max")
      .Field<&PlayerControlsCustom::Y_Min>("Y_Min")
      .Field<&PlayerControlsCustom::Y_Max>("Y_Max")
      .Field<&PlayerControlsCustom::Z_Min>("Z_Min")
      .Field<&PlayerControlsCustom::Z_Max>("Z_Max")
      .Field<&PlayerControlsCustom::Plane_Nitro>("Plane_Nitro")
      .Field<&PlayerControlsCustom::Plane_Magnet>("Plane_Magnet")
      .Field<&PlayerControlsCustom::Plane_Shield>("Plane_Shield")
      .UsesResource(DataAirplanes::kResourcePath);
}

// --- Cached lookups ---

Transform& PlayerControlsCustom::myTransform() {
  if (Transform* alive = _myTransform.get()) return *alive;
  _myTransform = &transform();
  return *_myTransform;
}

RigidBody* PlayerControlsCustom::myRigidbody() {
  // The cached reference is used only while it still yields a body. Otherwise the search is
  // repeated, so a body added later is found, and an airplane without one searches again at each
  // call.
  if (RigidBody* alive = _myRigidbody.get()) return alive;
  _myRigidbody = object().Get<RigidBody>();
  return _myRigidbody.get();
}

Collider* PlayerControlsCustom::myCollider() {
  if (Collider* alive = _myCollider.get()) return alive;
  _myCollider = object().Get<Collider>();
  return _myCollider.get();
}

int PlayerControlsCustom::sceneBuildIndex() {
  // The index is read once and then kept. A real scene numbered 1000 would still work, but would
  // be looked up each time.
  if (_sceneBuildIndex == 1000) _sceneBuildIndex = world().scenes().activeBuildIndex();
  return _sceneBuildIndex;
}

Transform* PlayerControlsCustom::planeBody() {
  if (Transform* alive = _planeBody.get()) return alive;
  _planeBody = myTransform().GetChild(0);
  return _planeBody.get();
}

bool PlayerControlsCustom::LevelStarted() const { return ScManager::Instance().IsLevelStarted; }

// --- Set-up ---

void PlayerControlsCustom::OnCreate() {
  const std::string& who = object().name();
  // A reference set by the content wins; the search by child name only fills an empty one.
  if (!Plane_Magnet) {
    Transform* child = transform().FindChild(Names::plane_Magnet);
    Plane_Magnet = child ? child->object().Get<MeshRenderer>() : nullptr;
    if (!Plane_Magnet)
      LogWarningOnce(
          "PlayerControlsCustom.Plane_Magnet." + who,
          "airplane \"" + who +
              "\": no child \"Plane_Magnet\" with a MeshRenderer; the magnet shows no effect");
  }
  if (!Plane_Nitro) {
    Transform* child = transform().FindChild(Names::plane_Nitro);
    // Nitro needs just the child object, because its effect is switched by activating the object
    // and not through a renderer.
    if (child) Plane_Nitro = &child->object();
    if (!Plane_Nitro)
      LogWarningOnce("PlayerControlsCustom.Plane_Nitro." + who,
                     "airplane \"" + who + "\": no child \"Plane_Nitro\"; nitro shows no effect");
  }
  if (!Plane_Shield) {
    Transform* child = transform().FindChild(Names::plane_Shield);
    Plane_Shield = child ? child->object().Get<MeshRenderer>() : nullptr;
    if (!Plane_Shield)
      LogWarningOnce(
          "PlayerControlsCustom.Plane_Shield." + who,
          "airplane \"" + who +
              "\": no child \"Plane_Shield\" with a MeshRenderer; the shield shows no effect");
  }
  // This runs outside gameplay scenes too, so a display copy also sets the screen orientation.
  world().screen().SetOrientation(horizontalOrientation ? ScreenOrientation::LandscapeLeft
                                                        : ScreenOrientation::Portrait);
}

void PlayerControlsCustom::OnStart() {
  if (Scenes::IsGameplay(sceneBuildIndex())) {
    const std::string& who = object().name();
    PlayerTransformPos = PlayerOrgPos = myTransform().position();
    PlayerStartZPos = PlayerOrgPos.z;
    ScManager& manager = ScManager::Instance();
    // Opens the gates in the frame, physics and collision code, which do nothing in a gameplay
    // scene until this is true.
    manager.IsLevelStarted = true;
    world().runStats().levelEnded = false;
    // Applies invincibility at once instead of waiting for the first frame to set the collider.
    SetColliderOn(!manager.IsPlayerInvincible);
    currentControlType = ReadControlType(world().store());
    invertVertical_ = ReadInvertVertical(world().store());
    noBank_ = ReadSwitch(world().store(), Prefs::ReducedMotion, false);
    if (myRigidbody() == nullptr)
      LogWarningOnce("PlayerControlsCustom.RigidBody." + who,
                     "airplane \"" + who +
                         "\" has no RigidBody; it cannot fly, but it still ends the run on a fall");
    if (myCollider() == nullptr)
      LogWarningOnce("PlayerControlsCustom.Collider." + who,
                     "airplane \"" + who + "\" has no Collider; nothing it meets can end the run");
    if (planeBody() == nullptr)
      LogWarningOnce(
          "PlayerControlsCustom.body." + who,
          "airplane \"" + who + "\" has no first child (its body); the body does not lean");
  }
  // Outside the gameplay test, so display copies also hide their effects and take their catalog
  // figures.
  SetPlayer();
}

void PlayerControlsCustom::SetPlayer() {
  // Comes before the early returns, so the effects are off even when no catalog record can be
  // read.
  ShowEffects(false, false, false);
  DataAirplanes* catalog = DataAirplanes::Instance();
  if (catalog == nullptr) {
    LogError(
        "airplane \"" + object().name() + "\": the airplane catalog \"" +
        DataAirplanes::kResourcePath +
        "\" is missing or is not a DataAirplanes resource; keeping the component's own figures");
    return;
  }
  const Airplane* record = catalog->RecordAt(AirplaneId, "AirplaneId");
  if (record == nullptr) {
    LogError(std::string("the airplane catalog \"") + DataAirplanes::kResourcePath +
             "\" holds no airplanes; keeping the component's own figures");
    return;
  }
  forwardForce = record->StartSpeed;
  sensitivity = record->StartHandling;
  // The charge is not a content field: when an early return above is taken it stays at 0, which
  // the flight law treats as an empty battery.
  currentBatteryCharge = record->StartBattery;
}

// --- Per frame ---

void PlayerControlsCustom::OnFrame() {
  const Input& input = world().input();
  // The keys are read before the gameplay test, but the timers count down only after it, so one
  // started outside a running level keeps its full time.
  if (input.GetKeyDown(Key::M)) StartPower(timerMagnetActive, kShortcutPowerSeconds);
  if (input.GetKeyDown(Key::N)) StartPower(timerNitroActive, kShortcutPowerSeconds);
  if (input.GetKeyDown(Key::B)) StartPower(timerShieldActive, kShortcutPowerSeconds);

  if (!Scenes::IsGameplay(sceneBuildIndex()) || !LevelStarted()) return;
  const float dt = world().time().deltaTime();
  Transform& self = myTransform();

  // A fall ends the run; the rest of this frame still runs (the UI ignores it once stopped).
  if (self.position().y <= 0) {
    // Neither shield, nitro nor invincibility prevents this ending. The code below goes on using
    // `self`, so it relies on Destroy leaving the object usable for the rest of the frame.
    SpawnDeathEffects(self.position(), self.rotation());
    Die();
  }

  if (currentBatteryCharge > 0) {
    currentBatteryCharge -= dt;
    // Stops at exactly 0 when a frame overshoots: 0.01 left with a step of 0.02 would give -0.01.
    // Nitro does not pause the drain.
    if (currentBatteryCharge <= 0) currentBatteryCharge = 0;
  }
  UiManager::Instance().FncBatteryCharge(currentBatteryCharge);

  bool magnet = false, nitro = false, shield = false;
  // Counts one timer down and tells whether its effect is still to be drawn. With 0.01 left and a
  // step of 0.02 the timer ends at 0 and `shown` goes back to false, so the effect disappears in
  // the frame in which the power ends.
  auto tick = [dt](float& timer, bool& shown) {
    if (timer <= 0) return;
    timer -= dt;
    shown = true;
    if (timer <= 0) {
      timer = 0;
      shown = false;
    }
  };
  tick(timerMagnetActive, magnet);
  tick(timerNitroActive, nitro);
  tick(timerShieldActive, shield);
  ShowEffects(magnet, nitro, shield);

  // Must follow the ticks, so that the collider returns in the same frame as the last protecting
  // timer runs out. The magnet gives no protection.
  SetColliderOn(
      !(timerShieldActive > 0 || timerNitroActive > 0 || ScManager::Instance().IsPlayerInvincible));

  // Only the change in z counts, not the path flown, and it is truncated twice: 1234.9 becomes
  // 1234, then 246 shown. Flying back 7.9 units gives -7, then -1.
  const int travelled = TruncateToInt(self.position().z - PlayerStartZPos);
  UiManager::Instance().FncDistanceCovered(travelled / kUnitsPerDistance);
}

void PlayerControlsCustom::ShowEffects(bool magnet, bool nitro, bool shield) {
  // Each effect is written only when its state changes, and one that was not found is skipped.
  if (Plane_Magnet && Plane_Magnet->enabled() != magnet) Plane_Magnet->SetEnabled(magnet);
  if (Plane_Nitro && Plane_Nitro->activeSelf() != nitro) Plane_Nitro->SetActive(nitro);
  if (Plane_Shield && Plane_Shield->enabled() != shield) Plane_Shield->SetEnabled(shield);
}

void PlayerControlsCustom::SetColliderOn(bool on) {
  Collider* collider = myCollider();
  if (collider != nullptr && collider->enabled() != on) collider->SetEnabled(on);
}

// --- Death ---

void PlayerControlsCustom::OnCollision(const Collision& collision) {
  if (!Scenes::IsGameplay(sceneBuildIndex())) return;
  const ScManager& manager = ScManager::Instance();
  if (!manager.IsLevelStarted || manager.IsPlayerInvincible) return;
  // Tested although the collider is off during these powers: a pickup sets the timer at once, but
  // the collider is switched only in the next frame, and a contact can arrive between the two.
  if (timerShieldActive > 0 || timerNitroActive > 0) return;
  if (collision.contacts.empty()) {
    SpawnDeathEffects(myTransform().position(), myTransform().rotation());
  } else {
    const ContactPoint& contact = collision.contacts.front();
    // Only the first contact is used. The rotation turns the effects' up axis onto the surface
    // normal, so a hit on level ground, with normal (0, 1, 0), leaves them upright.
    SpawnDeathEffects(contact.point, FromToRotation(Vec3::Up(), contact.normal));
  }
  Die();
}

void PlayerControlsCustom::SpawnDeathEffects(Vec3 position, Quat rotation) {
  const std::string& who = object().name();
  if (explosion)
    world().Copy(*explosion, position, rotation);
  else
    LogWarningOnce("PlayerControlsCustom.explosion." + who,
                   "airplane \"" + who + "\": no explosion template is set; it dies without one");
  if (pieces)
    world().Copy(*pieces, position, rotation);
  else
    LogWarningOnce("PlayerControlsCustom.pieces." + who,
                   "airplane \"" + who + "\": no pieces template is set; it dies without debris");
}

void PlayerControlsCustom::Die() {
  RumbleForCrash(world());
  UiManager::Instance().FncLevelComplete(false);
  // From here on further contacts and frames are turned away, so two contacts in one physics step
  // still count as a single run.
  ScManager::Instance().IsLevelStarted = false;
  RunStats& stats = world().runStats();
  stats.runs += 1;
  stats.levelEnded = true;
  world().Destroy(object());
}

// --- Pickups ---

void PlayerControlsCustom::FncIncreaseCharge() {
  // Written as a negation so that a NaN charge is refused too. A pickup on an empty battery lifts
  // the charge from 0 to 10, which ends the dive at the next physics step.
  if (!(currentBatteryCharge < kBatteryPickupBelow)) return;
  currentBatteryCharge += kBatteryPickupCharge;
  UiManager::Instance().FncBatteryCharge(currentBatteryCharge);
}

void PlayerControlsCustom::StartPower(float& timer, float seconds) {
  // The new time replaces the old even when it is shorter: with 8 seconds left, a level 1 pickup
  // leaves 5. A value of 0 or less stops the power without a rumble.
  timer = seconds;
  if (seconds > 0) RumbleForPowerUp(world());
}

void PlayerControlsCustom::FncPickedMagnet(float val) {
  // A level 2 pickup gives 10 seconds. The level is not checked here, so zero and negative values
  // reach the timer as they are.
  StartPower(timerMagnetActive, val * kPowerSecondsPerLevel);
}
void PlayerControlsCustom::FncPickedNitro(float val) {
  StartPower(timerNitroActive, val * kPowerSecondsPerLevel);
}
void PlayerControlsCustom::FncPickedShield(float val) {
  StartPower(timerShieldActive, val * kPowerSecondsPerLevel);
}

}  // namespace tinwing::game
