// PNG and JPEG decoding and PNG writing through stb_image, the only code that includes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tinwing {

// Decodes an image file's bytes into RGBA8 `pixels` (rows top to bottom). False with stb's reason
// in `why` when the bytes are no image it reads.
bool DecodeRgba(const unsigned char* bytes, std::size_t size, int& width, int& height,
                std::vector<unsigned char>& pixels, std::string& why);

// Writes `width` x `height` RGBA8 pixels (rows top to bottom) to `path` as a PNG; false on failure.
bool WritePngRgba(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace tinwing
