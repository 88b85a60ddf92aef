// The HUD's battery bar: follows the airplane's charge.
#pragma once

#include <string>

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

}  // namespace tinwing::game
