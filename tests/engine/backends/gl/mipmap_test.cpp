// The CPU mip levels: their sizes, and each texel as a linear blit at its centre would give it.
#include "engine/backends/gl/gl_mipmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace tinwing::gl {
namespace {

// An RGBA image whose four channels all carry `values` (one per texel, rows in order).
std::vector<uint8_t> Grey(const std::vector<int>& values) {
  std::vector<uint8_t> px;
  for (int v : values)
    for (int k = 0; k < 4; ++k) px.push_back(static_cast<uint8_t>(v));
  return px;
}

TEST(MipLevel, SizesHalveDownToOne) {
  const struct { int size, next; } cases[] = {{1024, 512}, {5, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 1}};
  for (const auto& c : cases) EXPECT_EQ(NextMipSize(c.size), c.next) << c.size;
}

TEST(MipLevel, TexelsSampleTheSourceAtTheirCentres) {
  const struct {
    const char* what;
    int width, height;
    std::vector<int> src, expected;
  } cases[] = {
      {"2x2 averages its four texels", 2, 2, {0, 40, 80, 120}, {60}},
      {"halves round to nearest", 2, 1, {0, 255}, {128}},
      {"2x2 means round to nearest", 2, 2, {0, 255, 0, 255}, {128}},
      {"4x2 keeps columns apart", 4, 2, {0, 0, 200, 200, 100, 100, 0, 0}, {50, 100}},
      // Odd sizes: the centre of the single texel falls on source texel 1 exactly.
      {"3x1 takes the middle texel", 3, 1, {10, 90, 250}, {90}},
      // 5 -> 2: centres at 0.75 and 3.25 in source texels.
      {"5x1 blends neighbours", 5, 1, {0, 100, 0, 200, 0}, {75, 150}},
      {"a single column halves its rows", 1, 4, {0, 20, 40, 60}, {10, 50}},
      {"1x1 stays as it is", 1, 1, {77}, {77}},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> src = Grey(c.src);
    std::vector<uint8_t> out{1, 2, 3};  // stale contents are replaced
    NextMipLevel(src.data(), c.width, c.height, out);
    EXPECT_EQ(out, Grey(c.expected)) << c.what;
  }
}

TEST(MipLevel, ChannelsStayApart) {
  const std::vector<uint8_t> src = {255, 0, 0,   255, 0, 255, 0, 255,  //
                                    0,   0, 255, 0,   0, 0,   0, 0};
  std::vector<uint8_t> out;
  NextMipLevel(src.data(), 2, 2, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{64, 64, 64, 128}));
}

}  // namespace
}  // namespace tinwing::gl
