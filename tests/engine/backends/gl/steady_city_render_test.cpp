// A steady rendered frame of the city allocates nothing on the project's side, and asks the
// driver to compile nothing: a shader first used in the middle of a run stops that frame while
// the driver compiles it (Mesa's software rasteriser compiles with LLVM, whose allocations go
// through the counted operator new; its own malloc calls are not counted).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/backends/gl/gl_renderer.h"
#include "engine/install.h"
#include "harness/harness.h"
#include "support/allocation_counter.h"
#include "support/steady_city.h"

namespace tinwing {
namespace {

TEST(SteadyCityRender, RenderedFramesBetweenEventsAllocateAndBuildNothing) {
#if defined(__SANITIZE_ADDRESS__)
  // The driver's compiler frees with free() memory it took with operator new when it drops a
  // compiled shader, which a run this long comes to: AddressSanitizer stops the run there.
  GTEST_SKIP() << "not under AddressSanitizer (the driver's own new/free mismatch)";
#endif
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  HarnessOptions options;
  options.seed = 7;
  options.autopilot = true;
  Harness h(options);
  WindowOptions window;
  window.width = 480;  // small and quick: what is drawn, not how many pixels, decides the shaders
  window.height = 270;
  window.vsync = false;
  std::string error;
  ASSERT_TRUE(InstallWindow(h.engine(), window, error)) << error;
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  auto* renderer = h.engine().FindSubsystem<GlRenderer>();
  ASSERT_NE(renderer, nullptr);
  const int runs = h.world().runStats().runs;
  h.Step(600);  // spawns come and go; every kind of thing in the city has been drawn
  const game::PausedSpawners paused = game::PauseSpawners(h.world());
  ASSERT_EQ(paused.pickups, 1);
  h.Step(600);  // what was spawned before the pause is collected or passes
  ASSERT_EQ(h.world().runStats().runs, runs) << "the run ended: no longer a steady flight";

  long long allocations = 0;
  int programs = 0;
  std::string perFrame;
  const int framesBefore = renderer->framesRendered();
  for (int i = 0; i < 600; ++i) {
    long long frameAllocations = 0;
    {
      AllocationCounter counter;
      h.Step(1);
      frameAllocations = counter.count();
    }
    programs += renderer->lastStats().programsBuilt;
    if (frameAllocations != 0)
      perFrame += " frame " + std::to_string(i) + ": " + std::to_string(frameAllocations);
    allocations += frameAllocations;
  }
  EXPECT_EQ(renderer->framesRendered() - framesBefore, 600);
  EXPECT_EQ(allocations, 0) << perFrame;
  EXPECT_EQ(programs, 0);
}

}  // namespace
}  // namespace tinwing
