/*
 * Wraps stb's decoder and PNG writer so that callers hold plain RGBA8 bytes and never stb's own
 * memory.
 */
#include "engine/backends/stb/stb_image_codec.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>

namespace tinwing {

bool DecodeRgba(const unsigned char* bytes, std::size_t size, int& width, int& height,
                std::vector<unsigned char>& pixels, std::string& why) {
  // stb takes the length as an int, so a larger size has to stop before the cast below.
  if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
    why = "empty or too large";
    return false;
  }
  int channels = 0;
  unsigned char* data =
      stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (data == nullptr) {
    const char* reason = stbi_failure_reason();
    why = reason ? reason : "unknown reason";
    return false;
  }
  // Asking for 4 channels makes the buffer width * height * 4 bytes whatever the file holds; it is
  // copied because stb's buffer is freed next.
  pixels.assign(data,
                data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(data);
  return true;
}

bool WritePngRgba(const std::string& path, int width, int height, const unsigned char* rgba) {
  return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace tinwing
