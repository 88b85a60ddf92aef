// Two windowed launches on one data directory: the first opens the splash clip to learn its
// figures and stores them, the second starts from the stored figures and opens the file after
// its first frame. Both show the clip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run_binary.h"
#include "engine/render/asset_loaders.h"
#include "platform/texture.h"

namespace tinwing::test {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const Texture& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

TEST(SplashLaunch, TheSecondLaunchShowsTheClipFromTheFiguresTheFirstStored) {
  const fs::path dir = fs::temp_directory_path() / ("tinwing_splash_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The scene's own clear colour, seen wherever the clip is not drawn.
  const Rgb clear{15, 18, 31};
  // A window without a display: SDL's offscreen driver, asked for by name (each test runs in a
  // process of its own).
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The window loads Mesa's GL driver, whose JIT code leaks at exit on purpose: as in the render
  // tests, the sanitizer build checks the launches for every fault but leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS",
           ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
  Rgb first{};
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    const fs::path shot = dir / ("frame_" + std::to_string(launch) + ".png");
    // A fixed frame time, so that both launches draw the same moment of the clip.
    const BinaryRun run = RunBinary("--scene 0 --frames 80 --dt 0.02 --vsync off --data-dir '" +
                                        dir.string() + "' --screenshot '" + shot.string() + "'",
                                    Stderr::Kept);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir / "video_info.json"));
    std::string error;
    const auto image = LoadImageFile(shot.string(), error);
    ASSERT_NE(image, nullptr) << error;
    const Rgb sky = PixelAt(*image, 10, 10);
    EXPECT_FALSE(Near(sky, clear, 12)) << "the clip is not shown";
    if (launch == 1)
      first = sky;
    else
      EXPECT_TRUE(Near(sky, first, 12)) << "the launches show different pictures";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tinwing::test
