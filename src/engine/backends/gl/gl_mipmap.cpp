#include "engine/backends/gl/gl_mipmap.h"

#include <algorithm>
#include <cmath>

namespace tinwing::gl {

namespace {

// The two source texels and the weight of the second for each texel of a level along one axis.
struct Tap {
  int first, second;
  float weight;
};

void Taps(int srcSize, int dstSize, std::vector<Tap>& taps) {
  taps.resize(static_cast<std::size_t>(dstSize));
  const float scale = static_cast<float>(srcSize) / static_cast<float>(dstSize);
  for (int i = 0; i < dstSize; ++i) {
    // The destination texel's centre in source texel coordinates (centres at whole numbers).
    const float s = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
    const float base = std::floor(s);
    const int a = static_cast<int>(base);
    taps[static_cast<std::size_t>(i)] = {std::clamp(a, 0, srcSize - 1),
                                         std::clamp(a + 1, 0, srcSize - 1), s - base};
  }
}

}  // namespace

void NextMipLevel(const uint8_t* src, int width, int height, std::vector<uint8_t>& out) {
  const int w = NextMipSize(width), h = NextMipSize(height);
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (width % 2 == 0 && height % 2 == 0) {
    // Exact halves: every weight is 1/2, so the bilinear sample is the rounded 2 x 2 mean, done
    // in integers (most levels of most images, several times faster).
    const std::size_t srcRow = static_cast<std::size_t>(width) * 4;
    uint8_t* d = out.data();
    for (int y = 0; y < h; ++y) {
      const uint8_t* r0 = src + static_cast<std::size_t>(2 * y) * srcRow;
      const uint8_t* r1 = r0 + srcRow;
      for (std::size_t x = 0; x < static_cast<std::size_t>(w) * 8; x += 8)
        for (std::size_t k = 0; k < 4; ++k)
          *d++ = static_cast<uint8_t>((r0[x + k] + r0[x + 4 + k] + r1[x + k] + r1[x + 4 + k] + 2) >>
                                      2);
    }
    return;
  }
  static thread_local std::vector<Tap> xs, ys;  // keep their memory between levels
  Taps(width, w, xs);
  Taps(height, h, ys);
  const std::size_t srcRow = static_cast<std::size_t>(width) * 4;
  uint8_t* d = out.data();
  for (const Tap& y : ys) {
    const uint8_t* r0 = src + static_cast<std::size_t>(y.first) * srcRow;
    const uint8_t* r1 = src + static_cast<std::size_t>(y.second) * srcRow;
    for (const Tap& x : xs) {
      const std::size_t c0 = static_cast<std::size_t>(x.first) * 4,
                        c1 = static_cast<std::size_t>(x.second) * 4;
      for (std::size_t k = 0; k < 4; ++k) {
        const float top = r0[c0 + k] + (r0[c1 + k] - r0[c0 + k]) * x.weight;
        const float bottom = r1[c0 + k] + (r1[c1 + k] - r1[c0 + k]) * x.weight;
        *d++ = static_cast<uint8_t>(top + (bottom - top) * y.weight + 0.5f);
      }
    }
  }
}

}  // namespace tinwing::gl
