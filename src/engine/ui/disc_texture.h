// The shared white disc that a round Image draws through when it has no sprite of its own: the
// disc inscribed in the texture, with a soft one-texel edge so that it stays smooth when scaled.
#pragma once

#include "platform/texture.h"

namespace tinwing {

// Made on first use and kept for the life of the process; the renderer uploads it like any
// texture.
const Texture& DiscTexture();

}  // namespace tinwing
