// Cost of the UI pass on a menu: layout of every canvas, pointer events and the draw list, as one
// headless engine frame with the pointer moving across the menu. `extra` adds that many plain
// images to the canvas, to see how the pass grows with the element count.
//
// Also a picture tool: `bench_ui --screenshot FILE.png [--hover X,Y] [--press X,Y]` draws the
// fixture menu (tests/fixtures/ui/menu.json) at 1280x720 with the GL renderer on SDL's offscreen
// driver and writes the PNG, so the UI can be looked at without a display.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/install.h"
#include "harness/harness.h"
#include "platform/ui.h"

namespace {

using namespace tinwing;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string MenuScene() { return ReadFile(Harness::Fixture("ui/menu.json")); }

void BM_UiMenuFrame(benchmark::State& state) {
  HarnessOptions options;
  options.installGame = false;
  Harness h(options);
  if (!h.LoadSceneText(MenuScene(), "Menu")) {
    state.SkipWithError(h.lastError().c_str());
    return;
  }
  h.world().screen().SetSize(1280, 720);
  SceneObject* panel = h.Find("Panel");
  for (int i = 0; i < state.range(0); ++i) {
    SceneObject& o = h.world().CreateObject("Extra");
    o.transform().SetParent(&panel->transform(), false);
    RectPlacement* p = o.Add<RectPlacement>();
    p->offset = Vec2(static_cast<float>(i % 40) * 20 - 400, static_cast<float>(i / 40) * 20 - 400);
    p->size = Vec2(16, 16);
    o.Add<Image>()->color = Color(1, 1, 1, 0.1f);
  }
  int frame = 0;
  for (auto _ : state) {
    // Sweep across the buttons and slider, pressing every other 30 frames.
    float x = 340 + static_cast<float>(frame % 600);
    h.input().SetPointer(Vec2(x, 300 + static_cast<float>(frame % 7) * 20), (frame / 30) % 2 == 1);
    h.Step();
    ++frame;
  }
  state.counters["elements"] = static_cast<double>(state.range(0) + 19);
}
BENCHMARK(BM_UiMenuFrame)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

bool ParsePoint(const char* text, Vec2& out) {
  float x = 0, y = 0;
  if (std::sscanf(text, "%f,%f", &x, &y) != 2) return false;
  out = Vec2(x, y);
  return true;
}

int Screenshot(const std::string& png, const Vec2* hover, const Vec2* press) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Engine engine;
  std::string error;
  EngineSetup setup;
  setup.audio = false;
  setup.window.width = 1280;
  setup.window.height = 720;
  setup.window.vsync = false;
  setup.config.contentDir = TINWING_CONTENT_DIR;
  setup.config.generatedDir = TINWING_GENERATED_DIR;
  setup.config.dataDir = (std::filesystem::temp_directory_path() / "bench_ui_data").string();
  setup.config.headless = false;
  const StartFailure failure = StartEngine(engine, setup, error);
  if (failure == StartFailure::Window) {
    std::fprintf(stderr, "bench_ui: %s\n", error.c_str());
    return 2;
  }
  if (failure != StartFailure::None || !engine.LoadSceneFromText(MenuScene(), "Menu", 3, error)) {
    std::fprintf(stderr, "bench_ui: %s\n", error.c_str());
    return 1;
  }
  Input& input = engine.world().input();
  if (hover) input.SetPointerPosition(*hover);
  for (int i = 0; i < 3; ++i) {
    if (press && i == 1) input.SetPointer(*press, true);
    engine.RunFrame(1.0f / 60.0f);
  }
  if (!SaveScreenshot(engine, png, error)) {
    std::fprintf(stderr, "bench_ui: %s\n", error.c_str());
    return 1;
  }
  engine.Shutdown();
  std::printf("wrote %s\n", png.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string png;
  Vec2 hover, press;
  bool hasHover = false, hasPress = false;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "--screenshot")
      png = argv[++i];
    else if (a == "--hover")
      hasHover = ParsePoint(argv[++i], hover);
    else if (a == "--press")
      hasPress = ParsePoint(argv[++i], press);
  }
  if (!png.empty())
    return Screenshot(png, hasHover ? &hover : nullptr, hasPress ? &press : nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
