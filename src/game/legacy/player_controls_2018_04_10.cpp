/*
 * Binds the fields of a stored airplane component to their names and finds its transform, rigid
 * body, collider and first child on demand. The look-ups share one pattern: a cached reference is
 * returned while it is alive, otherwise the target is fetched and cached again.
 */
#include "game/legacy/player_controls_2018_04_10.h"

namespace tinwing::game {

// Binds the public fields only; private state such as startBattery and the angles keeps its
// initial values.
void PlayerControls_2018_04_10::Describe(TypeBuilder<PlayerControls_2018_04_10>& b) {
  using C = PlayerControls_2018_04_10;
  b.Field<&C::AirplaneId>("AirplaneId")
      .Field<&C::turnSpeed>("turnSpeed")
      .Field<&C::maxTurnLeanHorizontal>("maxTurnLeanHorizontal")
      .Field<&C::maxTiltVertical>("maxTiltVertical")
      .Field<&C::sensitivity>("sensitivity")
      .Field<&C::forwardForce>("forwardForce")
      .Field<&C::horizontalOrientation>("horizontalOrientation")
      .Field<&C::NitroForceMult>("NitroForceMult")
      .Field<&C::explosion>("explosion")
      .Field<&C::pieces>("pieces")
      .Field<&C::X_Min>("X_Min")
      .Field<&C::X_Max>("X_Max")
      .Field<&C::Y_Min>("Y_Min")
      .Field<&C::Y_Max>("Y_Max")
      .Field<&C::Z_Min>("Z_Min")
      .Field<&C::Z_Max>("Z_Max")
      .Field<&C::Plane_Nitro>("Plane_Nitro")
      .Field<&C::Plane_Magnet>("Plane_Magnet")
      .Field<&C::Plane_Shield>("Plane_Shield");
}

Transform& PlayerControls_2018_04_10::myTransform() {
  if (Transform* alive = _myTransform.get()) return *alive;
  _myTransform = &transform();
  return *_myTransform;
}

// Null when the object has no rigid body. Absence is not remembered, so a body added later is
// found by the next call.
RigidBody* PlayerControls_2018_04_10::myRigidbody() {
  if (RigidBody* alive = _myRigidbody.get()) return alive;
  _myRigidbody = object().Get<RigidBody>();
  return _myRigidbody.get();
}

Collider* PlayerControls_2018_04_10::myCollider() {
  if (Collider* alive = _myCollider.get()) return alive;
  _myCollider = object().Get<Collider>();
  return _myCollider.get();
}

// The child is chosen by its position, index 0, not by name, so reordering the children changes
// the result.
Transform* PlayerControls_2018_04_10::planeBody() {
  if (Transform* alive = _planeBody.get()) return alive;
  _planeBody = myTransform().GetChild(0);
  return _planeBody.get();
}

}  // namespace tinwing::game
