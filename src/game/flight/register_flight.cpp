/*
 * Hands the flight component types to a module's registrar in one call, so a new flight component
 * is added to this list.
 */
#include "game/flight/register_flight.h"

#include "game/flight/accelerometer.h"
#include "game/flight/constrain_motion.h"
#include "game/flight/engine_sound.h"
#include "game/flight/fan_rotate.h"
#include "game/flight/missile_launcher.h"
#include "game/flight/missile_trajectory.h"
#include "game/flight/player_controls_custom.h"
#include "game/flight/tilt_calibration.h"
#include "game/flight/trail.h"
#include "platform/module.h"

namespace tinwing::game {

// The types are passed as template arguments, not as objects: nothing is created here, and each
// type's header has to be included above.
void RegisterFlightTypes(ModuleRegistrar& r) {
  r.RegisterComponent<PlayerControlsCustom>();
  r.RegisterComponent<EngineSound>();
  r.RegisterComponent<Accelerometer>();
  r.RegisterComponent<TiltCalibration>();
  r.RegisterComponent<Trail>();
  r.RegisterComponent<FanRotate>();
  r.RegisterComponent<ConstrainMotion>();
  r.RegisterComponent<MissileLauncher>();
  r.RegisterComponent<MissileTrajectory>();
}

}  // namespace tinwing::game
