// Mipmap levels built on the CPU. Mesa's software driver makes mipmaps with a blit whose shaders
// it compiles the first time: about 70 ms inside the first frame that shows a new image. A box of
// 2 x 2 texels averaged on the CPU costs well under a millisecond for the images drawn here.
#pragma once

#include <cstdint>
#include <vector>

namespace tinwing::gl {

// Size of the level below one of `size` texels: half, rounded down, at least 1.
inline int NextMipSize(int size) { return size > 1 ? size / 2 : 1; }

// Writes into `out` the level below the RGBA8 image `src` (`width` x `height`, rows in any
// order), filtered as a linear blit would: each texel samples `src` bilinearly at its own centre,
// clamped at the edges. Even sizes make that a plain 2 x 2 average.
void NextMipLevel(const uint8_t* src, int width, int height, std::vector<uint8_t>& out);

}  // namespace tinwing::gl
