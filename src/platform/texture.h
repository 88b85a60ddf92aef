// A texture asset: RGBA8 pixels decoded on the CPU (PNG, JPEG via stb_image). The renderer
// uploads it on first use and re-uploads when `version` changes (video frames, generated images).
// Loaded by engine/render/install_render.cpp; uploaded by engine/backends/gl/gl_resources.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/asset.h"

namespace tinwing {

class Texture : public Asset {
 public:
  static constexpr const char* kAssetType = "Texture";
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, rows top to bottom
  uint32_t version = 0;         // bump after changing pixels
  bool mipmapped = true;        // false: drawn at about its own size (video frames), no mip chain
  uint32_t gpuHandle = 0;       // renderer-owned
  uint32_t gpuVersion = 0;      // renderer-owned
};

}  // namespace tinwing
