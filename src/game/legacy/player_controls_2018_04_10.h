// An earlier snapshot of the airplane controller, kept as data: it carries the fields of the live
// controller of its day (box bounds, nitro multiplier, effect renderers) and cached look-ups of
// its own placement, rigid body, collider and first child, and reacts to no engine call.
#pragma once

#include "game/core/markers.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tinwing::game {

class PlayerControls_2018_04_10 : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerControls_2018_04_10";

  int AirplaneId = 0;
  float turnSpeed = 10;
  float maxTurnLeanHorizontal = 50;
  float maxTiltVertical = 50;
  float sensitivity = 10;
  float forwardForce = 1;
  bool horizontalOrientation = true;
  float NitroForceMult = 2;
  Ref<SceneObject> explosion;
  Ref<SceneObject> pieces;
  float X_Min = 50, X_Max = 50;
  float Y_Min = 50, Y_Max = 50;
  float Z_Min = 50, Z_Max = 50;
  Ref<SceneObject> Plane_Nitro;
  Ref<MeshRenderer> Plane_Magnet;
  Ref<MeshRenderer> Plane_Shield;

  // Each is fetched on first use and again once the cached one no longer exists.
  Transform& myTransform();
  RigidBody* myRigidbody();
  Collider* myCollider();
  Transform* planeBody();  // the first child of its own placement

  static void Describe(TypeBuilder<PlayerControls_2018_04_10>& b);

 private:
  Ref<Transform> _myTransform;
  Ref<RigidBody> _myRigidbody;
  Ref<Collider> _myCollider;
  float startBattery = 0;
  float normalizedSpeed = 0.2f;
  Vec3 euler;
  Ref<Transform> _planeBody;
  Vec3 eulerCustom, eulerChild, eulerChildCustom;
  Vec3 PlayerTransformPos, PlayerOrgPos;
  Ref<ScoreCounter> ScoreCounterScript;
  float PlayerStartZPos = 0;
};

}  // namespace tinwing::game
