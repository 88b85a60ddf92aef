// The player's airplane. In a gameplay scene it takes its speed, handling and battery from its
// catalog record, drains the battery, runs the magnet, nitro and shield timers with their
// effects, switches its collider off while it must not be hurt, reports charge and distance to
// the UI manager, and ends the run when it crashes or falls to the ground. Each physics step it
// applies thrust, steers by joystick or tilt and is clamped into its flight box.
//
// The same component sits on the display copies of the airplane shop: outside gameplay scenes it
// only sets itself up and reads its shortcut keys.
//
// The object it sits on carries a RigidBody, a Collider, the visible body as its first child and
// the effect children "Plane_Magnet", "Plane_Nitro" and "Plane_Shield", and is tagged "Player".
// Any of these may be missing: it is reported once and the airplane does without it.
#pragma once

#include "game/core/markers.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tinwing::game {

class PlayerControlsCustom : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerControlsCustom";

  int AirplaneId = 0;                // this template's index in the catalog
  float turnSpeed = 10;              // sideways move per physics step and unit of input (units)
  float maxTurnLeanHorizontal = 50;  // body roll at full sideways input (degrees)
  float maxTiltVertical = 50;        // pitch at full vertical input (degrees)
  float sensitivity = 10;  // steering interpolation factor; set from the catalog's handling
  float forwardForce = 1;  // thrust (newtons before normalizedSpeed); set from the catalog's speed
  bool horizontalOrientation = true;  // landscape screen when true, portrait when false
  float NitroForceMult = 2;           // thrust multiplier while nitro runs
  Ref<SceneObject> explosion;         // template copied where the airplane dies
  Ref<SceneObject> pieces;            // debris template copied where the airplane dies
  float X_Min = 50, X_Max = 50;       // sideways bounds of the flight box (world x)
  float Y_Min = 50, Y_Max = 50;       // height bounds of the flight box (world y)
  float Z_Min = 50, Z_Max = 50;       // kept for the content; there is no bound along z
  Ref<SceneObject> Plane_Nitro;       // nitro effect, active while nitro runs
  Ref<MeshRenderer> Plane_Magnet;     // magnet effect, drawn while the magnet runs
  Ref<MeshRenderer> Plane_Shield;     // shield effect, drawn while the shield runs

  // Charge left, in seconds of flight.
  float CurrentBatteryCharge() const { return currentBatteryCharge; }
  // Whether the player's "Vertical" axis is turned over before the flight law reads it (the
  // stored "InvertVertical", read when the run starts): the law lowers the nose for a positive
  // value, so a turned axis makes Up raise it.
  bool invertVertical() const { return invertVertical_; }
  // Whether the visible body keeps its wings level instead of banking into sideways moves (the
  // stored "ReducedMotion", read when the run starts). Only the body's look changes: the
  // airplane's own rotation, position and collider move exactly as with banking.
  bool noBank() const { return noBank_; }
  bool IsMagnetActive() const { return timerMagnetActive > 0; }
  bool IsNitroActive() const { return timerNitroActive > 0; }
  bool IsShieldActive() const { return timerShieldActive > 0; }

  // A battery pickup: below 100 the charge gains 10 (uncapped: 95 becomes 105) and is reported.
  void FncIncreaseCharge();
  // Power-up pickups of level `val`: the timer becomes val x 5 seconds (replaced, not extended).
  void FncPickedMagnet(float val);
  void FncPickedNitro(float val);
  void FncPickedShield(float val);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnCollision(const Collision& collision) override;

  static void Describe(TypeBuilder<PlayerControlsCustom>& b);

 private:
  // Cached lookups (see the header comment for what each is).
  Transform& myTransform();
  RigidBody* myRigidbody();
  Collider* myCollider();
  int sceneBuildIndex();
  Transform* planeBody();

  void SetPlayer();
  // Ends the run: the controller rumbles, the level ends, the airplane goes.
  void Die();
  // Sets a power-up's timer; a power-up that starts (more than 0 seconds) rumbles the controller.
  void StartPower(float& timer, float seconds);
  void SpawnDeathEffects(Vec3 position, Quat rotation);
  void SetColliderOn(bool on);
  void ShowEffects(bool magnet, bool nitro, bool shield);
  bool LevelStarted() const;

  // Movement, once per physics step: thrust then steering, then the clamp into the box.
  void FncLimitedMov();
  void ControlButton();
  void ControlAccelerometer();
  void FncBlockedMov();
  void MoveSideways(float distance);
  void TurnBody(Vec3 angles);

  Ref<Transform> _myTransform;
  Ref<RigidBody> _myRigidbody;
  Ref<Collider> _myCollider;
  int _sceneBuildIndex = 1000;   // 1000: not read yet
  float normalizedSpeed = 0.2f;  // scale applied to forwardForce
  Vec3 euler;                    // pitch state of tilt steering
  Ref<Transform> _planeBody;
  Vec3 eulerCustom;         // pitch state of button steering
  Vec3 eulerChild;          // body lean of tilt steering
  Vec3 eulerChildCustom;    // body lean of button steering
  Vec3 PlayerTransformPos;  // scratch copy of the clamped position
  Vec3 PlayerOrgPos;        // position at the start of the run
  Ref<ScoreCounter> ScoreCounterScript;
  float PlayerStartZPos = 0;   // z at the start of the run: origin of the distance
  int currentControlType = 0;  // 0 buttons, 1 tilt
  bool invertVertical_ = false;
  bool noBank_ = false;
  float currentBatteryCharge = 0;
  float timerMagnetActive = 0;  // seconds left; running while above 0
  float timerNitroActive = 0;
  float timerShieldActive = 0;
};

}  // namespace tinwing::game
