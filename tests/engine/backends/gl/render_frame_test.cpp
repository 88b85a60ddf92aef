// Real frames: a small fixture scene drawn by the GL renderer with Mesa's software rasteriser
// through SDL's offscreen video driver (no display needed), saved as PNG and read back. The checks
// pick pixels that come out wrong if the world frame is mapped wrongly, the depth test or blending
// is off, or text and images are not drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/backends/gl/gl_renderer.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "engine/render/asset_loaders.h"
#include "engine/subsystem.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_draw_sink.h"
#include "harness/harness.h"
#include "platform/render.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Adds UI commands after the UI subsystem has built its list and before the renderer draws it.
class InjectUi : public EngineSubsystem {
 public:
  explicit InjectUi(World& w) : world_(w) {}
  void Render(float) override {
    if (auto* sink = world_.Subsystem<UiDrawSink>())
      for (const UiDrawCommand& c : commands) sink->list.commands.push_back(c);
  }
  std::vector<UiDrawCommand> commands;

 private:
  World& world_;
};

struct Rgb {
  int r, g, b;
};

// Each frame test runs on desktop GL 3.3 core and on GLES 3.0 (the parameter).
class RenderFrame : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    inject_ = &h_.engine().AddSubsystem(std::make_unique<InjectUi>(h_.world()));
    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    o.gles = GetParam();
    std::string error;
    ASSERT_TRUE(InstallWindow(h_.engine(), o, error)) << error;
  }

  // Renders `frames`, saves the screenshot to a PNG and decodes it again.
  void Shoot(std::string name, int frames = 2) {
    h_.Step(frames);
    name += GetParam() ? "_gles" : "_gl";
    const std::string path = (fs::path(h_.dataDir()) / (name + ".png")).string();
    std::string error;
    ASSERT_TRUE(SaveScreenshot(h_.engine(), path, error)) << error;
    image_ = LoadImageFile(path, error);
    ASSERT_TRUE(image_) << error;
    ASSERT_EQ(image_->width, kWidth);
    ASSERT_EQ(image_->height, kHeight);
    // Keep a copy for people to look at when a check fails.
    if (const char* keep = std::getenv("TINWING_RENDER_TEST_OUT"))
      fs::copy_file(path, fs::path(keep) / (name + ".png"), fs::copy_options::overwrite_existing);
  }

  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {image_->pixels[i], image_->pixels[i + 1], image_->pixels[i + 2]};
  }

  // Mean position of the pixels that satisfy `pred(colour, x)`, and their number.
  template <class P>
  int Find(P pred, float& meanX, float& meanY) const {
    int n = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (pred(At(x, y), x)) {
          ++n;
          sx += x;
          sy += y;
        }
    meanX = n ? static_cast<float>(sx / n) : -1;
    meanY = n ? static_cast<float>(sy / n) : -1;
    return n;
  }

  Harness h_;
  InjectUi* inject_ = nullptr;
  std::shared_ptr<Texture> image_;
};

// Camera at z = -10 looking along +z; black background so that every coloured pixel is an object.
const char* kScene = R"({"objects": [
  {"name": "Cam", "position": [0, 0, -10], "components": [
    {"type": "Camera", "fields": {"fieldOfView": 60, "clear": "SolidColor", "clearColor": [0, 0, 0, 1]}}]},
  {"name": "Sun", "rotation": [40, 20, 0], "components": [
    {"type": "Light", "fields": {"color": [1, 1, 1, 1], "intensity": 0.7, "ambientColor": [0.4, 0.4, 0.4, 1]}}]},
  {"name": "Right", "position": [3, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"primitive": "Cube", "material": {"_Color": [1, 0, 0, 1]}}}]},
  {"name": "Up", "position": [0, 3, 0], "components": [
    {"type": "MeshRenderer", "fields": {"primitive": "Sphere", "material": {"_Color": [1, 1, 0, 1]}}}]},
  {"name": "Near", "position": [0, 0, -4], "components": [
    {"type": "MeshRenderer", "fields": {"primitive": "Cube", "material": {"_Color": [0, 1, 0, 1]}}}]},
  {"name": "Far", "position": [0, 0, 6], "scale": [4, 4, 4], "components": [
    {"type": "MeshRenderer", "fields": {"primitive": "Cube", "material": {"_Color": [1, 0, 1, 1]}}}]},
  {"name": "Left", "position": [-3, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"primitive": "Cube",
      "material": {"_Color": [0, 0, 1, 1], "lit": false}}}]},
  {"name": "Glass", "position": [-3, 0, -2], "scale": [0.6, 0.6, 1], "components": [
    {"type": "MeshRenderer", "fields": {"primitive": "Quad",
      "material": {"_Color": [1, 0, 0, 0.5], "mode": "Transparent", "lit": false}}}]}
]})";

TEST_P(RenderFrame, FrameConventionDepthBlendingTextAndImage) {
  ASSERT_TRUE(h_.LoadSceneText(kScene)) << h_.lastError();

  // An image with four differently coloured quadrants, through the PNG writer and the loader.
  // 16 x 16 so that filtering leaves the middle of each quadrant its own colour.
  const uint8_t quadrant[4][4] = {
      {0, 255, 255, 255}, {255, 128, 0, 255}, {255, 255, 255, 255}, {60, 60, 60, 255}};
  std::vector<uint8_t> px;
  for (int py = 0; py < 16; ++py)
    for (int px2 = 0; px2 < 16; ++px2)
      px.insert(px.end(), quadrant[(py / 8) * 2 + px2 / 8], quadrant[(py / 8) * 2 + px2 / 8] + 4);
  const std::string png = (fs::path(h_.dataDir()) / "quadrants.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(png, 16, 16, px.data(), error)) << error;
  std::shared_ptr<Texture> tex = LoadImageFile(png, error);
  ASSERT_TRUE(tex) << error;

  UiDrawCommand image;
  image.kind = UiDrawCommand::Kind::Quad;
  image.quad.rect = {kWidth - 90.0f, 10, 80, 80};
  image.quad.texture = tex.get();
  UiDrawCommand label;
  label.kind = UiDrawCommand::Kind::Text;
  label.text.rect = {8, kHeight - 40.0f, 200, 36};
  label.text.text = "Tinwing 42";
  label.text.fontSize = 28;
  label.text.color = Color::White();
  inject_->commands = {image, label};
  Shoot("fixture");

  float x = 0, y = 0;
  // Red cube at +x is on the right half; the yellow sphere at +y on the upper half.
  ASSERT_GT(Find([](Rgb c, int) { return c.r > 90 && c.g < 40 && c.b < 40; }, x, y), 50);
  EXPECT_GT(x, kWidth * 0.6f);
  EXPECT_NEAR(y, kHeight * 0.5f, kHeight * 0.1f);
  ASSERT_GT(Find([](Rgb c, int) { return c.r > 90 && std::abs(c.r - c.g) < 30 && c.b < 40; }, x, y),
            50);
  EXPECT_LT(y, kHeight * 0.4f);
  EXPECT_NEAR(x, kWidth * 0.5f, kWidth * 0.1f);

  // The near green cube hides the centre of the far magenta one, which shows around it.
  const Rgb centre = At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.g, 90);
  EXPECT_LT(centre.r, 40);
  const Rgb rim = At(kWidth / 2 + 28, kHeight / 2 + 28);
  EXPECT_GT(rim.r, 60);
  EXPECT_GT(rim.b, 60);
  EXPECT_LT(rim.g, 40);

  // Half-transparent red over the unlit blue cube: both colours in the pixel.
  float lx = 0, ly = 0;
  ASSERT_GT(Find(
                [](Rgb c, int px2) {
                  return px2 < kWidth / 2 && c.r > 90 && c.r < 170 && c.b > 90 && c.b < 170 &&
                         c.g < 30;
                },
                lx, ly),
            30);
  EXPECT_LT(lx, kWidth * 0.4f);
  const Rgb glass = At(static_cast<int>(lx), static_cast<int>(ly));
  EXPECT_NEAR(glass.r, 128, 30);
  EXPECT_NEAR(glass.b, 128, 30);

  // The image's quadrants are where they belong (no flip in either direction).
  const auto near = [](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
  };
  EXPECT_TRUE(near(At(kWidth - 80, 20), {0, 255, 255}));
  EXPECT_TRUE(near(At(kWidth - 20, 20), {255, 128, 0}));
  EXPECT_TRUE(near(At(kWidth - 80, 80), {255, 255, 255}));
  EXPECT_TRUE(near(At(kWidth - 20, 80), {60, 60, 60}));

  // The label: bright glyph pixels inside its box, and dark gaps between them (not a block).
  int bright = 0, dark = 0;
  for (int py = kHeight - 40; py < kHeight - 4; ++py)
    for (int px2 = 8; px2 < 150; ++px2) {
      const Rgb c = At(px2, py);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++bright;
      if (c.r < 30 && c.g < 30 && c.b < 30) ++dark;
    }
  EXPECT_GT(bright, 150);
  EXPECT_GT(dark, 1500);
}

// Text is laid out again only when it changes: each change of the label shows in the next frame,
// and a label that stays the same is drawn the same.
// Lit surfaces take the light by the angle of their face: a flat cube (lit per vertex) and a
// sphere (lit per pixel), both scaled by 2, under a light turned 60 degrees from the view. Where
// each faces the camera square on, the colour is ambient + 0.5 x cos 60 of the material's; a
// wrong sign gives the ambient alone, a normal left unnormalised after the scale a quarter less.
TEST_P(RenderFrame, FacesTakeTheLightByTheirAngle) {
  ASSERT_TRUE(h_.LoadSceneText(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"fieldOfView": 60, "clear": "SolidColor", "clearColor": [0, 0, 0, 1]}}]},
    {"name": "Sun", "rotation": [0, 60, 0], "components": [
      {"type": "Light", "fields": {"color": [1, 1, 1, 1], "intensity": 0.5, "ambientColor": [0.2, 0.2, 0.2, 1]}}]},
    {"name": "Box", "position": [-2, 0, 0], "scale": [2, 2, 2], "components": [
      {"type": "MeshRenderer", "fields": {"primitive": "Cube", "material": {"_Color": [1, 0.5, 0.25, 1]}}}]},
    {"name": "Ball", "position": [2, 0, 0], "scale": [2, 2, 2], "components": [
      {"type": "MeshRenderer", "fields": {"primitive": "Sphere", "material": {"_Color": [1, 0.5, 0.25, 1]}}}]}
  ]})"))
      << h_.lastError();
  Shoot("light_angle");
  // The points (-2, 0, -1) and (2, 0, -1), 9 in front of the camera, both with normal -z.
  const float tanX = std::tan(30.0f * kDegToRad) * kWidth / kHeight;
  const float offset = 2.0f / 9.0f / tanX * kWidth * 0.5f;
  const float lit = 0.2f + 0.5f * 0.5f;
  const struct {
    const char* what;
    int x;
    int tolerance;  // the sphere's normals are interpolated over its facets
  } spots[] = {{"box", static_cast<int>(kWidth * 0.5f - offset), 3},
               {"ball", static_cast<int>(kWidth * 0.5f + offset), 6}};
  for (const auto& s : spots) {
    const Rgb c = At(s.x, kHeight / 2);
    EXPECT_NEAR(c.r, 255 * lit, s.tolerance) << s.what;
    EXPECT_NEAR(c.g, 127.5f * lit, s.tolerance) << s.what;
    EXPECT_NEAR(c.b, 63.75f * lit, s.tolerance) << s.what;
  }
}

TEST_P(RenderFrame, TextFollowsEveryChangeOfItsCommand) {
  ASSERT_TRUE(h_.LoadSceneText(R"({"objects": [{"name": "Cam", "components": [
    {"type": "Camera", "fields": {"clear": "SolidColor", "clearColor": [0, 0, 0, 1]}}]}]})"))
      << h_.lastError();
  UiDrawCommand label;
  label.kind = UiDrawCommand::Kind::Text;
  label.text.rect = {10, 10, 300, 60};
  label.text.fontSize = 32;
  label.text.color = Color::White();
  const auto bright = [](Rgb c, int) { return c.r > 200 && c.g > 200 && c.b > 200; };
  struct Shot {
    const char* name;
    std::string text;
    UiRect rect;
    float fontSize;
  };
  const Shot shots[] = {
      {"text_thin", "il", {10, 10, 300, 60}, 32},
      {"text_same", "il", {10, 10, 300, 60}, 32},
      {"text_wide", "WWWW", {10, 10, 300, 60}, 32},
      {"text_moved", "WWWW", {100, 150, 300, 60}, 32},
      {"text_small", "WWWW", {100, 150, 300, 60}, 14},
  };
  int count[5] = {};
  float meanX[5] = {}, meanY[5] = {};
  for (int i = 0; i < 5; ++i) {
    label.text.text = shots[i].text;
    label.text.rect = shots[i].rect;
    label.text.fontSize = shots[i].fontSize;
    inject_->commands = {label};
    Shoot(shots[i].name, 1);
    count[i] = Find(bright, meanX[i], meanY[i]);
  }
  ASSERT_GT(count[0], 20);
  EXPECT_EQ(count[1], count[0]) << "unchanged text is drawn the same";
  EXPECT_NEAR(meanX[1], meanX[0], 0.01f);
  EXPECT_GT(count[2], 3 * count[0]) << "new text is laid out";
  EXPECT_NEAR(count[3], count[2], count[2] / 10) << "moved, the same glyphs";
  EXPECT_NEAR(meanX[3] - meanX[2], 90, 3);
  EXPECT_NEAR(meanY[3] - meanY[2], 140, 3);
  EXPECT_LT(count[4], count[3] / 2) << "a smaller size is laid out again";
}

TEST_P(RenderFrame, FogAndSkyColourTheFrame) {
  // Sky clear with a distinct gradient; a white plane far away sinks into red fog.
  ASSERT_TRUE(h_.LoadSceneText(R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera", "fields": {"farClip": 500}}]},
    {"name": "Air", "components": [{"type": "Atmosphere", "fields": {"fog": true, "fogColor": [1, 0, 0, 1],
      "fogStart": 10, "fogEnd": 50, "skyTop": [0, 0, 1, 1], "skyHorizon": [0, 1, 0, 1]}}]},
    {"name": "Wall", "position": [0, -3, 100], "scale": [4, 1, 1], "components": [
      {"type": "MeshRenderer", "fields": {"primitive": "Cube", "material": {"_Color": [1, 1, 1, 1], "lit": false}}}]}
  ]})"))
      << h_.lastError();
  Shoot("fog");
  // Top of the frame looks up (30 degrees): towards the sky's top colour; the centre is the
  // horizon.
  const Rgb top = At(kWidth / 2, 0), mid = At(kWidth / 2, kHeight / 2 - 10);
  EXPECT_GT(top.b, 60);
  EXPECT_GT(mid.g, 200);
  EXPECT_LT(mid.b, 60);
  // The wall beyond the fog's end is the fog colour.
  float x = 0, y = 0;
  EXPECT_GT(Find([](Rgb c, int) { return c.r > 230 && c.g < 30 && c.b < 30; }, x, y), 10);
}

TEST_P(RenderFrame, ParticlesAndLinesAreDrawn) {
  ASSERT_TRUE(h_.LoadSceneText(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"clear": "SolidColor", "clearColor": [0, 0, 0, 1]}}]},
    {"name": "Sparks", "position": [-2, 0, 0], "components": [{"type": "ParticleEmitter", "fields": {
      "burstCount": 40, "speed": 1, "lifetime": 5, "startSize": 0.6, "endSize": 0.6,
      "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 1], "mode": "Additive", "seed": 7}}]},
    {"name": "Trail", "components": [{"type": "LineRenderer", "fields": {
      "points": [[1, -2, 0], [3, 2, 0]], "startWidth": 0.3, "endWidth": 0.3,
      "material": {"_Color": [0, 1, 0, 1], "_TintColor": [0.5, 0.5, 0.5, 0.5]}}}]}
  ]})"))
      << h_.lastError();
  Shoot("effects");
  float x = 0, y = 0;
  EXPECT_GT(Find([](Rgb c, int) { return c.r > 100 && c.g > 100 && c.b > 100; }, x, y), 50);
  EXPECT_LT(x, kWidth * 0.5f);
  EXPECT_GT(Find([](Rgb c, int) { return c.g > 100 && c.r < 40; }, x, y), 30);
  EXPECT_GT(x, kWidth * 0.5f);
}

// Plain UI quads borrow the glyph atlas's white block so that they and the text between them
// go in one draw call; they must still come out in exactly their own colour, also after the atlas
// has filled up and started over.
TEST_P(RenderFrame, PlainQuadsShareTheTextsDrawCallInTheirOwnColour) {
  ASSERT_TRUE(h_.LoadSceneText(R"({"objects": [{"name": "Cam", "components": [
    {"type": "Camera", "fields": {"clear": "SolidColor", "clearColor": [0, 0, 0, 1]}}]}]})"))
      << h_.lastError();
  const auto quad = [](UiRect rect, Color color) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Quad;
    c.quad.rect = rect;
    c.quad.color = color;
    return c;
  };
  const auto text = [](UiRect rect, std::string s, float size) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.text.rect = rect;
    c.text.text = std::move(s);
    c.text.fontSize = size;
    c.text.color = Color::White();
    return c;
  };
  const UiDrawCommand solid = quad({10, 10, 60, 40}, Color(0.8f, 0.4f, 0.2f, 1));
  const UiDrawCommand half = quad({10, 120, 60, 40}, Color(0.2f, 0.6f, 1.0f, 0.5f));
  const auto expectColours = [&](const char* when) {
    const Rgb s = At(40, 30), h = At(40, 140);
    EXPECT_NEAR(s.r, 204, 1) << when;
    EXPECT_NEAR(s.g, 102, 1) << when;
    EXPECT_NEAR(s.b, 51, 1) << when;
    EXPECT_NEAR(h.r, 26, 1) << when;  // half over black
    EXPECT_NEAR(h.g, 77, 1) << when;
    EXPECT_NEAR(h.b, 128, 1) << when;
  };

  inject_->commands = {solid, text({80, 10, 200, 40}, "Coins 12", 24), half,
                       text({80, 120, 200, 40}, "Bank 3", 24)};
  Shoot("ui_plain_quads");
  expectColours("first layout");
  auto* renderer = h_.engine().FindSubsystem<GlRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->lastStats().drawCalls, 1) << "quads and text in one call";

  // Glyphs this large fill the 1024 x 1024 atlas within a few dozen letters: it starts over.
  std::string many;
  for (char c = 'A'; c <= 'Z'; ++c) many += c;
  for (char c = 'a'; c <= 'z'; ++c) many += c;
  inject_->commands = {text({0, 2000, 4000, 40}, many, 400), solid, half};  // off-screen
  Shoot("ui_plain_quads_atlas_restarted");
  expectColours("after the atlas started over");
}

// Instances of one mesh with and without emission share a draw call, and so do lines drawn one
// after the other: each keeps its own colour and the plain one gains no glow.
TEST_P(RenderFrame, GlowingAndPlainInstancesAndNeighbouringLinesShareDrawCalls) {
  ASSERT_TRUE(h_.LoadSceneText(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"clear": "SolidColor", "clearColor": [0, 0, 0, 1]}}]},
    {"name": "Plain", "position": [-3, 1.5, 0], "components": [{"type": "MeshRenderer", "fields": {
      "primitive": "Cube", "material": {"_Color": [0.4, 0.2, 0.6, 1], "lit": false}}}]},
    {"name": "Glowing", "position": [3, 1.5, 0], "components": [{"type": "MeshRenderer", "fields": {
      "primitive": "Cube", "material": {"_Color": [0.4, 0.2, 0.6, 1], "lit": false,
      "_EmissionColor": [0.2, 0.4, 0, 1]}}}]},
    {"name": "Green", "components": [{"type": "LineRenderer", "fields": {
      "points": [[-3, -3, 0], [-1, -1, 0]], "startWidth": 0.4, "endWidth": 0.4,
      "material": {"_Color": [0, 1, 0, 1]}}}]},
    {"name": "Blue", "components": [{"type": "LineRenderer", "fields": {
      "points": [[1, -1, 0], [3, -3, 0]], "startWidth": 0.4, "endWidth": 0.4,
      "material": {"_Color": [0, 0, 1, 1]}}}]}
  ]})"))
      << h_.lastError();
  Shoot("shared_draws");
  float x = 0, y = 0;
  // Pixels within one step of `want` on every channel.
  const auto near = [](Rgb want) {
    return [want](Rgb c, int) {
      return std::abs(c.r - want.r) <= 1 && std::abs(c.g - want.g) <= 1 &&
             std::abs(c.b - want.b) <= 1;
    };
  };
  ASSERT_GT(Find(near({102, 51, 153}), x, y), 100) << "the plain cube in exactly its colour";
  EXPECT_LT(x, kWidth * 0.5f);
  ASSERT_GT(Find(near({153, 153, 153}), x, y), 100) << "the glowing cube: colour plus emission";
  EXPECT_GT(x, kWidth * 0.5f);
  ASSERT_GT(Find([](Rgb c, int) { return c.g > 200 && c.r < 30 && c.b < 30; }, x, y), 20);
  EXPECT_LT(x, kWidth * 0.5f);
  ASSERT_GT(Find([](Rgb c, int) { return c.b > 200 && c.r < 30 && c.g < 30; }, x, y), 20);
  EXPECT_GT(x, kWidth * 0.5f);
  auto* renderer = h_.engine().FindSubsystem<GlRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->lastStats().drawCalls, 2) << "one call for the cubes, one for the lines";

  // The glowing cube goes: the cubes' call keeps its shader, so the frame builds none.
  h_.Find("Glowing")->SetActive(false);
  h_.Step(1);
  EXPECT_EQ(renderer->lastStats().programsBuilt, 0);
  Shoot("shared_draws_plain_only");
  EXPECT_GT(Find(near({102, 51, 153}), x, y), 100) << "the plain cube, drawn alone";
  EXPECT_EQ(Find(near({153, 153, 153}), x, y), 0) << "no glowing cube";
}

INSTANTIATE_TEST_SUITE_P(Api, RenderFrame, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Gles3" : "Gl33";
                         });

TEST(RenderWindow, ScreenshotNeedsARenderedFrame) {
  Harness h;
  std::string error;
  EXPECT_FALSE(SaveScreenshot(h.engine(), (fs::path(h.dataDir()) / "x.png").string(), error));
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions o;
  o.width = 64;
  o.height = 48;
  ASSERT_TRUE(InstallWindow(h.engine(), o, error)) << error;
  error.clear();
  EXPECT_FALSE(SaveScreenshot(h.engine(), (fs::path(h.dataDir()) / "x.png").string(), error));
  EXPECT_FALSE(error.empty());
  h.Step(1);
  EXPECT_EQ(h.world().screen().width(), 64);
  EXPECT_TRUE(SaveScreenshot(h.engine(), (fs::path(h.dataDir()) / "x.png").string(), error))
      << error;
  // An unwritable path fails with a message rather than claiming success.
  EXPECT_FALSE(SaveScreenshot(h.engine(), "/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

// A requested screenshot is the frame that was shown, not the state drawn again later (which
// differs when the frame ended with a scene switch). Without a request the state is redrawn.
TEST(RenderWindow, RequestedScreenshotKeepsTheFrameShown) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Harness h;
  WindowOptions o;
  o.width = 32;
  o.height = 24;
  std::string error;
  ASSERT_TRUE(InstallWindow(h.engine(), o, error)) << error;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Cam", "components": [
      {"type": "Camera", "fields": {"clear": "SolidColor", "clearColor": [1, 0, 0, 1]}}]}]})"))
      << h.lastError();
  auto centre = [&](const std::string& name) {
    const std::string path = (fs::path(h.dataDir()) / name).string();
    std::string e;
    EXPECT_TRUE(SaveScreenshot(h.engine(), path, e)) << e;
    std::shared_ptr<Texture> image = LoadImageFile(path, e);
    EXPECT_TRUE(image) << e;
    const std::size_t i =
        (static_cast<std::size_t>(image->height / 2) * image->width + image->width / 2) * 4;
    return Rgb{image->pixels[i], image->pixels[i + 1], image->pixels[i + 2]};
  };
  h.Step(1);
  Camera* camera = h.Find("Cam")->Get<Camera>();
  camera->clearColor = Color(0, 0, 1, 1);
  const Rgb redrawn = centre("redrawn.png");
  EXPECT_GT(redrawn.b, 200);

  camera->clearColor = Color(1, 0, 0, 1);
  RequestScreenshot(h.engine());
  h.Step(1);
  camera->clearColor = Color(0, 0, 1, 1);
  const Rgb kept = centre("kept.png");
  EXPECT_GT(kept.r, 200);
  EXPECT_LT(kept.b, 50);
}

TEST(RenderWindow, NoDisplayNamesHeadless) {
  // A driver that does not exist, and no display at all (SDL would fall back on its offscreen
  // driver by itself and run the game invisibly).
  const char* savedDisplay = std::getenv("DISPLAY");
  const std::string display = savedDisplay ? savedDisplay : "";
  for (bool bogusDriver : {true, false}) {
    Harness h;
    if (bogusDriver) {
      setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
      setenv("DISPLAY", ":987654", 1);
      unsetenv("WAYLAND_DISPLAY");
    }
    WindowOptions o;
    std::string error;
    EXPECT_FALSE(InstallWindow(h.engine(), o, error));
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  }
  if (savedDisplay)
    setenv("DISPLAY", display.c_str(), 1);
  else
    unsetenv("DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace tinwing
