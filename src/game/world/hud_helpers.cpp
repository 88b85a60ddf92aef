/*
 * A battery gauge refreshed each frame and a follower moved each physics step; both reach the
 * airplane through FindPlayer and cope with there being none.
 */
#include "game/world/hud_helpers.h"

#include <cmath>

#include "game/core/constants.h"
#include "game/flight/player_controls_custom.h"
#include "game/world/world_common.h"
#include "platform/physics.h"

namespace tinwing::game {

std::string BatteryBar::CheckFields() const {
  // Written as a negation so that NaN is refused too; OnFrame divides by this value.
  if (!(FullCharge > 0)) return "FullCharge: must be greater than 0";
  return {};
}

void BatteryBar::OnFrame() {
  if (!Bar) Bar = object().Get<Image>();
  if (!Bar) return;
  // Stays 0 when the airplane or its controls are missing, which empties the bar.
  float charge = 0;
  if (Transform* airplane = FindPlayer(world(), player))
    if (auto* controls = airplane->object().Get<PlayerControlsCustom>())
      charge = controls->CurrentBatteryCharge();
  Bar->SetFillAmount(charge / FullCharge);
  Bar->color = charge <= LowCharge ? LowColor : NormalColor;
}

void KeepBehindPlayer::OnPhysicsStep() {
  Transform* airplane = FindPlayer(world(), player);
  if (airplane == nullptr) return;
  Transform& self = transform();
  const Vec3 here = self.position();
  const float wanted = airplane->position().z - Distance;
  // Holds the object still when the airplane stops or moves back.
  if (!(wanted > here.z)) return;
  const Vec3 to{here.x, here.y, wanted};
  if (RigidBody* body = object().Get<RigidBody>())
    body->MovePosition(to);
  else
    self.SetPosition(to);
}

}  // namespace tinwing::game
