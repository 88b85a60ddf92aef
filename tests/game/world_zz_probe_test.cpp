#include <gtest/gtest.h>
#include <cstdio>
#include "game/flight/player_controls_custom.h"
#include "game/world/autopilot.h"
#include "game/world/vehicle_movement.h"
#include "harness/harness.h"
#include "platform/launch_options.h"
#include "platform/run_stats.h"
#include "platform/physics.h"
namespace tinwing {
TEST(Probe, Fly) {
  GameLaunchOptions().autopilot = true;
  HarnessOptions o; o.seed = 7;
  Harness h(o);
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  int frames = std::getenv("PROBE_FRAMES") ? atoi(std::getenv("PROBE_FRAMES")) : 3600;
  for (int f = 0; f < frames; ++f) {
    h.Step(1, 0.0166667f);
    static int lastRuns = 0;
    bool died = GameRunStats().runs != lastRuns; lastRuns = GameRunStats().runs;
    if (died) std::printf("DIED at f%d\n", f);
    if (f % 30 == 0 || (std::getenv("PROBE_FROM") && f >= atoi(std::getenv("PROBE_FROM")))) {
      SceneObject* p = h.world().FindWithTag("Player");
      auto* ap = h.world().FindComponent<game::Autopilot>();
      if (p) {
        auto* c = p->Get<game::PlayerControlsCustom>();
        Vec3 v = p->Get<RigidBody>()->velocity();
        Vec3 x = p->transform().position();
        std::printf("f%5d pos %6.2f %5.2f %7.1f vel %5.1f %5.1f %5.1f chg %5.1f tgt %5.2f %5.2f H %5.2f V %5.2f coins %d runs %d objs %zu\n", f, x.x, x.y, x.z, v.x, v.y, v.z,
          c->CurrentBatteryCharge(), ap ? ap->target().x : 0, ap ? ap->target().y : 0, h.input().virtualAxis("Horizontal"), h.input().virtualAxis("Vertical"), GameRunStats().coins, GameRunStats().runs, h.world().objectCount());
        std::vector<game::VehicleMovement*> vs; h.world().FindComponents<game::VehicleMovement>(vs);
        for (auto* vm : vs) { Vec3 q = vm->transform().position(); if (q.z - x.z < 30 && q.z - x.z > -5) std::printf("   veh %s %5.2f %5.2f %7.1f\n", vm->object().name().c_str(), q.x, q.y, q.z); }
      } else std::printf("f%5d no player runs %d objs %zu\n", f, GameRunStats().runs, h.world().objectCount());
    }
  }
  GameLaunchOptions().autopilot = false;
}
}
