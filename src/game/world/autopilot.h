// A built-in pilot for demos, soak runs and benchmarks (--autopilot). It flies like a player:
// it only sets the virtual axes "Horizontal" and "Vertical" that the on-screen joystick sets, and
// it only looks at what the camera shows ahead of the airplane. It steers for the best pickup it
// can still reach, climbs over or slips past traffic in its way, and after a run has ended and the
// level-complete panel has shown it waits RestartDelay seconds and reloads the scene, as a player
// restarting would.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game {

class PlayerControlsCustom;
class PickupItem;
class VehicleMovement;

class Autopilot : public Component {
 public:
  static constexpr const char* kTypeName = "Autopilot";

  float RestartDelay = 2;     // seconds (real time) between the level-complete panel and the reload
  float LookAhead = 160;      // world units ahead that it plans for
  float CruiseHeight = 3.6f;  // height it holds with nothing to collect (above all traffic)
  float CruiseX = 0;  // lateral position it holds with nothing to collect (between the lanes)

  // Where it is steering now (world x, y).
  Vec2 target() const { return target_; }
  // True once it has asked for the reload that starts the next run (the reload ends this scene).
  bool restartRequested() const { return restartRequested_; }

  void OnFrame() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Autopilot>& b) {
    b.Field<&Autopilot::RestartDelay>("RestartDelay")
        .Field<&Autopilot::LookAhead>("LookAhead")
        .Field<&Autopilot::CruiseHeight>("CruiseHeight")
        .Field<&Autopilot::CruiseX>("CruiseX");
  }

 private:
  void Fly(Transform& airplane, PlayerControlsCustom& controls);
  void ChooseTarget(Vec3 at, float speed, float lateralSpeed, float charge);
  void AvoidTraffic(Vec3 at, float speed, float lateralSpeed, const PlayerControlsCustom& controls);
  void Steer(Vec3 at, Vec3 velocity);
  void WaitAndRestart();
  bool Visible(Vec3 point) const;
  void SetAxes(float horizontal, float vertical);

  Ref<Transform> player;
  Vec2 target_;
  bool sawRun_ = false;  // a run was in progress in this scene
  float waited_ = 0;     // real seconds since the level-complete panel showed
  bool restartRequested_ = false;
  Vec2 chosen_;  // pickup position chosen in an earlier frame, kept while reachable
  bool hasChosen_ = false;
  bool invertVertical_ = false;       // the airplane turns the axis over, so the pilot does too
  std::vector<PickupItem*> pickups_;  // scratch lists, reused every frame
  std::vector<VehicleMovement*> vehicles_;
};

}  // namespace tinwing::game
