/*
 * Builds a 256 by 256 white texture whose alpha holds the disc, on the first call, and returns the
 * same object by reference after that.
 */
#include "engine/ui/disc_texture.h"

#include <algorithm>
#include <cmath>

namespace tinwing {

namespace {

constexpr int kSize = 256;

Texture MakeDisc() {
  Texture t;
  t.width = kSize;
  t.height = kSize;
  t.pixels.resize(static_cast<std::size_t>(kSize) * kSize * 4);
  const float centre = 0.5f * kSize;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Measured from the texel's middle: at x = 0, dx is 0.5 - 128 = -127.5, so the middle rows
      // still reach the border at nearly full alpha.
      const float dx = static_cast<float>(x) + 0.5f - centre;
      const float dy = static_cast<float>(y) + 0.5f - centre;
      // Coverage falls from 1 to 0 across the texel that the rim passes through.
      const float coverage = std::clamp(centre - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      uint8_t* p =
          &t.pixels[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(coverage * 255.0f));
    }
  }
  t.version = 1;
  return t;
}

}  // namespace

const Texture& DiscTexture() {
  static Texture disc = MakeDisc();
  return disc;
}

}  // namespace tinwing
