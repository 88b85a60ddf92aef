// icongen: draws the application icon, a toy airplane seen from above on a rounded sky-blue
// tile, as PNGs in the hicolor layout: <out>/<N>x<N>/apps/<name>.png for each size given.
// Shapes are tested per sub-sample (4x4 per pixel), so every size is smooth without a resampler.
//   icongen OUT_DIR NAME SIZE...
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

// Paints `top` over `under` with the top's own alpha.
Rgba Over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

// A rectangle with rounded corners: centre, half sizes, corner radius.
bool InRoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  const float dx = std::max(std::fabs(x - cx) - (hx - r), 0.0f);
  const float dy = std::max(std::fabs(y - cy) - (hy - r), 0.0f);
  return dx * dx + dy * dy <= r * r;
}

// The colour of the icon at (x, y) in 0..1, y down. Later shapes lie on top.
Rgba Sample(float x, float y) {
  Rgba c{0, 0, 0, 0};
  if (!InRoundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.16f)) return c;
  // Sky, lighter towards the bottom.
  c = {0.33f + 0.35f * y, 0.62f + 0.25f * y, 0.95f, 1};
  const Rgba red{0.93f, 0.22f, 0.2f, 1}, yellow{0.99f, 0.8f, 0.16f, 1};
  const Rgba darkRed{0.68f, 0.12f, 0.12f, 1}, glass{0.2f, 0.32f, 0.45f, 1};
  const Rgba shadow{0.1f, 0.2f, 0.35f, 0.25f};
  // A soft shadow below and to the right of the airplane.
  const float sx = x - 0.035f, sy = y - 0.05f;
  if (InRoundedBox(sx, sy, 0.5f, 0.47f, 0.41f, 0.075f, 0.07f) ||
      InEllipse(sx, sy, 0.5f, 0.5f, 0.095f, 0.33f))
    c = Over(shadow, c);
  // Main wings, the tail wings, then the body over them.
  if (InRoundedBox(x, y, 0.5f, 0.45f, 0.41f, 0.075f, 0.07f)) c = Over(yellow, c);
  if (InRoundedBox(x, y, 0.5f, 0.77f, 0.17f, 0.045f, 0.04f)) c = Over(yellow, c);
  if (InEllipse(x, y, 0.5f, 0.48f, 0.095f, 0.33f)) c = Over(red, c);
  if (InRoundedBox(x, y, 0.5f, 0.8f, 0.018f, 0.06f, 0.015f)) c = Over(darkRed, c);
  if (InEllipse(x, y, 0.5f, 0.36f, 0.055f, 0.085f)) c = Over(glass, c);
  // The propeller: a hub and a blurred disc across the nose.
  if (InEllipse(x, y, 0.5f, 0.15f, 0.2f, 0.025f)) c = Over({0.25f, 0.25f, 0.28f, 0.55f}, c);
  if (InEllipse(x, y, 0.5f, 0.155f, 0.035f, 0.035f)) c = Over({0.25f, 0.25f, 0.28f, 1}, c);
  return c;
}

std::vector<uint8_t> Draw(int size) {
  constexpr int kSub = 4;
  std::vector<uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba s = Sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
          // Premultiplied sums, so that edges against transparency do not darken.
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      uint8_t* p = &rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      const auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      };
      p[0] = byte(a > 0 ? r / a : 0);
      p[1] = byte(a > 0 ? g / a : 0);
      p[2] = byte(a > 0 ? b / a : 0);
      p[3] = byte(a / (kSub * kSub));
    }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icongen OUT_DIR NAME SIZE...\n");
    return 64;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "icongen: size %s: expected 8 to 1024 pixels\n", argv[i]);
      return 64;
    }
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = out / dim / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string file = (dir / (name + ".png")).string();
    const std::vector<uint8_t> rgba = Draw(size);
    if (!stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", file.c_str());
      return 70;
    }
  }
  return 0;
}
