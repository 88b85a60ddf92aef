/*
 * Reads the airplane's charge each frame and turns it into the bar's fill and colour.
 */
#include "game/ui/battery_bar.h"

#include "game/flight/player_controls_custom.h"
#include "game/world/world_common.h"

namespace tinwing::game {

std::string BatteryBar::CheckFields() const {
  // The negated test refuses NaN too; OnFrame divides by this value.
  if (!(FullCharge > 0)) return "FullCharge: must be greater than 0";
  return {};
}

void BatteryBar::OnFrame() {
  if (!Bar) Bar = object().Get<Image>();
  if (!Bar) return;
  float charge = 0;
  if (Transform* airplane = FindPlayer(world(), player))
    if (auto* controls = airplane->object().Get<PlayerControlsCustom>())
      charge = controls->CurrentBatteryCharge();
  // A charge of 25 with FullCharge 100 gives 0.25.
  Bar->SetFillAmount(charge / FullCharge);
  Bar->color = charge <= LowCharge ? LowColor : NormalColor;
}

}  // namespace tinwing::game
