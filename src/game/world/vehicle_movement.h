// Drives a vehicle straight along its own forward axis at a constant speed, every physics step
// (run or not), and plays its sound when it comes close on the airplane's right.
#pragma once

#include <memory>

#include "game/core/me.h"
#include "platform/audio.h"

namespace tinwing::game {

class VehicleMovement : public Me {
 public:
  static constexpr const char* kTypeName = "VehicleMovement";

  std::shared_ptr<AudioClip>
      VehicleSound;         // played on the vehicle's own source when it passes; optional
  float ForwardSpeed = 10;  // units per second along its own forward axis

  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<VehicleMovement>& b);

 private:
  // True while the vehicle is less than 10 units ahead of the airplane (or level with or behind
  // it) and between 0 and 2 units to its right.
  bool NearOnTheRight(Vec3 vehicle);
  void PlaySound();

  Ref<Transform> player;  // the airplane, found by its tag
  bool wasNear = false;   // in the sound zone at the previous step
};

}  // namespace tinwing::game
