/*
 * Fills the registrar it is given in two scopes: the main module first, then a nested module named
 * "Prototype" obtained from the same registrar.
 */
#include "game/legacy/register_legacy.h"

#include "game/legacy/player_controls.h"
#include "game/legacy/player_controls_2018_04_10.h"
#include "game/legacy/player_controls_org.h"
#include "game/legacy/player_controls_org_custom.h"
#include "game/legacy/prototype/constrain_motion.h"
#include "game/legacy/prototype/missile_launcher.h"
#include "game/legacy/prototype/missile_trajectory.h"
#include "game/legacy/prototype/player_controls.h"
#include "game/legacy/prototype/ring_rotate.h"
#include "game/legacy/prototype/rotation_universal.h"
#include "game/legacy/prototype/speed_movement.h"
#include "game/legacy/scene_link.h"
#include "game/ui/button_press.h"
#include "game/ui/gc_game_play.h"
#include "platform/module.h"

namespace tinwing::game {

void RegisterLegacyTypes(ModuleRegistrar& r) {
  // Unqualified names mean the classes of tinwing::game; their prototype namesakes need the prefix
  // used below.
  r.RegisterComponent<PlayerControls>();
  r.RegisterComponent<PlayerControls_2018_04_10>();
  r.RegisterComponent<PlayerControlsOrg>();
  r.RegisterComponent<PlayerControlsOrgCustom>();
  r.RegisterComponent<ButtonPress>();
  r.RegisterComponent<GcGamePlay>();
  r.RegisterComponent<SceneLink>();

  // Later calls must go through proto, not r: prototype::PlayerControls registers as
  // "PlayerControls", and only the module keeps such a name apart from the main one.
  ModuleRegistrar& proto = r.Module("Prototype");
  proto.RegisterComponent<prototype::PlayerControls>();
  proto.RegisterComponent<prototype::ConstrainMotion>();
  proto.RegisterComponent<prototype::MissileLauncher>();
  proto.RegisterComponent<prototype::MissileTrajectory>();
  proto.RegisterComponent<prototype::RingRotate>();
  // This type and the next have kTypeName strings with spaces, so their content names differ from
  // their class names.
  proto.RegisterComponent<prototype::RotationUniversal>();
  proto.RegisterComponent<prototype::SpeedMovement>();
}

}  // namespace tinwing::game
