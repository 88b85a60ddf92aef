/*
 * Lets the autopilot fly the city level for a chosen number of frames and prints what happens, as
 * a diagnostic run whose one assertion is that the scene loads. Environment variables set the seed
 * and length and switch on extra output. Each frame is stepped first, then checked for a finished
 * run, then written as a text line into a short history that can be dumped when the next run ends.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <deque>
#include <string>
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
  HarnessOptions o; o.seed = std::getenv("PROBE_SEED") ? atoi(std::getenv("PROBE_SEED")) : 7;
  Harness h(o);
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  // The default of 3600 frames is one minute of play at 60 frames per second.
  int frames = std::getenv("PROBE_FRAMES") ? atoi(std::getenv("PROBE_FRAMES")) : 3600;
  std::deque<std::string> ring;
  int lastRuns = 0;
  char buf[512];
  for (int f = 0; f < frames; ++f) {
    h.Step(1, 0.0166667f);
    // The history is dumped before this frame's line is added, so it ends with the last frame
    // recorded before the run count changed.
    if (GameRunStats().runs != lastRuns) {
      lastRuns = GameRunStats().runs;
      std::printf("==== DIED at f%d (t=%.1f)\n", f, f / 60.0);
      if (std::getenv("PROBE_VERBOSE")) for (auto& l : ring) std::fputs(l.c_str(), stdout);
    }
    // Both are looked up again each frame, so no pointer is kept to an object that has since been
    // destroyed. Without an airplane the frame is skipped; without an autopilot the target prints
    // as 0.
    SceneObject* p = h.world().FindWithTag("Player");
    auto* ap = h.world().FindComponent<game::Autopilot>();
    if (!p) continue;
    auto* c = p->Get<game::PlayerControlsCustom>();
    Vec3 v = p->Get<RigidBody>()->velocity();
    Vec3 x = p->transform().position();
    std::snprintf(buf, sizeof buf, "f%5d pos %6.2f %5.2f %7.1f vel %5.1f %5.1f %5.1f chg %5.1f tgt %5.2f %5.2f H %5.2f V %5.2f coins %d objs %zu\n", f, x.x, x.y, x.z, v.x, v.y, v.z,
      c->CurrentBatteryCharge(), ap ? ap->target().x : 0, ap ? ap->target().y : 0, h.input().virtualAxis("Horizontal"), h.input().virtualAxis("Vertical"), GameRunStats().coins, h.world().objectCount());
    std::string line = buf;
    std::vector<game::VehicleMovement*> vs; h.world().FindComponents<game::VehicleMovement>(vs);
    // Lists vehicles from 5 behind to 40 ahead, ends excluded: with the airplane at z = 100, those
    // between 95 and 140.
    for (auto* vm : vs) { Vec3 q = vm->transform().position(); if (q.z - x.z < 40 && q.z - x.z > -5) { std::snprintf(buf, sizeof buf, "   veh %s %5.2f %5.2f %7.1f\n", vm->object().name().c_str(), q.x, q.y, q.z); line += buf; } }
    ring.push_back(line); if (ring.size() > 50) ring.pop_front();
    if (std::getenv("PROBE_PIECES") && f % 600 == 0) { SceneObject* cam = h.Find("MainCamera"); Vec3 cp = cam->transform().position(); { Vec3 ip; Quat iq; bool ok = InterpolatedPose(*p, 1.0f, ip, iq); RigidBody* rb = p->Get<RigidBody>(); std::printf("   interp ok=%d %.1f %.1f %.1f prev %.1f last %.1f\n", ok, ip.x, ip.y, ip.z, rb->previousStepPosition().z, rb->lastStepPosition().z); } std::printf("t=%.0f cam %.1f %.1f %.1f plane z %.1f pieces", f/60.0, cp.x, cp.y, cp.z, x.z); for (const char* n : {"CityPiece1","CityPiece2","CityPiece3"}) { SceneObject* o = h.Find(n); std::printf(" %.1f", o ? o->transform().position().z : -1.0f); } std::printf("\n"); }
    // Every 36000 frames, or ten minutes of play, starting at frame 0. The second statm field
    // counts resident pages, and the factor 4 takes a page as 4 kB. Where the file cannot be read,
    // 0 is printed.
    if (f % 36000 == 0) { long pages=0, rss=0; FILE* fp = std::fopen("/proc/self/statm", "r"); if (fp) { if (std::fscanf(fp, "%ld %ld", &pages, &rss) != 2) rss = 0; std::fclose(fp);} std::printf("t=%.0f min rss %ld kB runs %d coins %d objs %zu handles %u\n", f/3600.0, rss*4, GameRunStats().runs, GameRunStats().coins, h.world().objectCount(), handles::LiveCount()); }
  }
  // The option outlives this harness, so it is cleared for tests that run later in the same
  // process.
  GameLaunchOptions().autopilot = false;
}
}
