// Small helpers of the city scene: a battery bar on the HUD that follows the airplane's charge,
// the actions of the HUD's pause and restart buttons, and a mover that keeps a clean-up volume a
// fixed distance behind the airplane, so that everything the airplane has passed is swept up and
// the number of live objects stays bounded.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

// Fills an Image by the airplane's battery charge: full at FullCharge, empty at 0. The colour
// turns to LowColor at or below LowCharge. With no airplane (between runs) it shows empty.
class BatteryBar : public Component {
 public:
  static constexpr const char* kTypeName = "BatteryBar";

  Ref<Image> Bar;          // the filled image; unset: the Image on this object
  float FullCharge = 100;  // seconds of flight shown as a full bar; > 0
  float LowCharge = 20;    // seconds of flight from which the bar warns
  Color NormalColor{0.30f, 0.85f, 0.35f, 1};
  Color LowColor{0.95f, 0.25f, 0.20f, 1};

  void OnFrame() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<BatteryBar>& b) {
    b.Field<&BatteryBar::Bar>("Bar")
        .Field<&BatteryBar::FullCharge>("FullCharge")
        .Field<&BatteryBar::LowCharge>("LowCharge")
        .Field<&BatteryBar::NormalColor>("NormalColor")
        .Field<&BatteryBar::LowColor>("LowColor");
  }

 private:
  Ref<Transform> player;
};

// Keeps its object Distance units behind the airplane along world z (x and y stay as placed),
// moving only forwards. Runs each physics step; with a kinematic RigidBody the move is a sweep,
// so a trigger on the object meets everything it passes.
class KeepBehindPlayer : public Component {
 public:
  static constexpr const char* kTypeName = "KeepBehindPlayer";

  float Distance = 30;  // world units behind the airplane

  void OnPhysicsStep() override;

  static void Describe(TypeBuilder<KeepBehindPlayer>& b) {
    b.Field<&KeepBehindPlayer::Distance>("Distance");
  }

 private:
  Ref<Transform> player;
};

}  // namespace tinwing::game
