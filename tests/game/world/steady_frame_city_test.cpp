// A steady frame of the real city scene, flown by the autopilot, allocates nothing. "Steady"
// leaves out the frames of events, which create or remove scene objects: a spawned row, vehicle
// or building, a collected coin (its sound is a new object), a crash and the reload of the scene,
// a power-up starting or ending. The spawners' timers are paused once the scene has warmed up,
// and the measured frames start after what was spawned before the pause has had time to pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/world/best_run_file.h"
#include "game/world/ghost.h"
#include "harness/harness.h"
#include "support/allocation_counter.h"
#include "support/steady_city.h"

namespace tinwing::game {
namespace {

// Two minutes of a straight path beside the street, for the ghost to fly through the test.
std::string GhostPath() {
  BestRun run;
  run.origin = {0, 3, 0};
  run.finalDistance = 600;
  for (int i = 0; i <= 1200; ++i)
    run.samples.push_back({{2, 3, 2.5f * i}, Quat::Identity(), i / 2});
  return EncodeBestRun(run);
}

TEST(SteadyCityFrame, AutopilotFramesBetweenEventsDoNotAllocate) {
  // With no best run stored, and with the ghost of one flying beside the airplane.
  for (bool withGhost : {false, true}) {
    SCOPED_TRACE(withGhost ? "with a ghost" : "without a ghost");
    HarnessOptions options;
    options.seed = 7;
    options.autopilot = true;
    Harness h(options);
    if (withGhost)
      std::ofstream(std::filesystem::path(h.dataDir()) / kBestRunFileName, std::ios::binary)
          << GhostPath();
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    const int runs = h.world().runStats().runs;
    h.Step(600);  // spawns, pickups and vehicles: pools and lists reach their working size
    ASSERT_GT(h.world().objectCount(), 0u);
    const PausedSpawners paused = PauseSpawners(h.world());
    EXPECT_EQ(paused.pickups, 1);
    EXPECT_GE(paused.vehicles, 1);
    EXPECT_GE(paused.environment, 1);
    h.Step(600);  // what was spawned before the pause is collected or passes
    ASSERT_EQ(h.world().runStats().runs, runs) << "the run ended: no longer a steady flight";
    const Vec3 before = h.world().FindWithTag("Player")->transform().position();

    long long allocations = 0;
    std::string perFrame;
    for (int i = 0; i < 600; ++i) {
      long long frameAllocations = 0;
      {
        AllocationCounter counter;
        h.Step(1);
        frameAllocations = counter.count();
      }
      // Outside the counter: the report's own string would be counted as the frame's.
      if (frameAllocations != 0)
        perFrame += " frame " + std::to_string(i) + ": " + std::to_string(frameAllocations);
      allocations += frameAllocations;
    }
    EXPECT_EQ(allocations, 0) << perFrame;
    // The measured frames did fly: the airplane moved on down the corridor.
    const Vec3 after = h.world().FindWithTag("Player")->transform().position();
    EXPECT_GT((after - before).Length(), 50.0f);
    EXPECT_EQ(h.world().runStats().runs, runs);
    const Ghost* ghost = h.world().FindComponent<Ghost>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->flies() && ghost->body()->activeSelf(), withGhost);
  }
}

}  // namespace
}  // namespace tinwing::game
