// What the free-flight prototype controllers share: the touch that sets the speed, the speed
// indicator, and the step of tilt flight. The airplane turns, banks and pitches in any direction
// (no box) while a touch sets its speed.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace tinwing {
class World;
class Component;
}  // namespace tinwing

namespace tinwing::game {

// Reads the speed fraction 0..1 that this frame's touches ask for: the height of the last touch
// that moved, 1 at the top edge of the screen and 0 at the bottom. Without touches (a desktop), a
// mouse dragged with its button held counts as a moved touch.
class TouchSpeed {
 public:
  // False, leaving `speed`, when nothing moved.
  bool Read(World& world, float& speed);

 private:
  Vec2 lastPointer_;  // where the held mouse was in the last frame
};

// Puts the speed indicator at (0, speed, 0) of its parent; nothing when there is none.
void PlaceSpeedIndicator(const Ref<Transform>& indicator, float speed);

// Sets the screen orientation the controllers ask for.
void SetFlightOrientation(World& world, bool horizontal);

// The forward force of a free-flight step, along the airplane's own forward axis.
void PushForward(Component& airplane, float normalizedSpeed, float forwardForce);

// Turns the airplane (its rigid body when it has one) towards the Euler angles `angles` by the
// blend factor `sensitivity`, clamped to 0..1.
void BlendAirplane(Component& airplane, Vec3 angles, float sensitivity);

// One step of tilt flight: the heading accumulates the sideways tilt, the bank and the pitch ease
// towards the tilt, and the airplane turns towards the result.
void TiltFlightStep(Component& airplane, Vec3& euler, float turnSpeed, float maxTurnLean,
                    float maxTilt, float sensitivity);

}  // namespace tinwing::game
