// A font asset: a TrueType file. The renderer rasterises glyphs from it; headless runs only check
// that the file is there and is a font.
// Loaded by engine/render/install_render.cpp; drawn by engine/backends/gl/gl_text.cpp.
#pragma once

#include <string>

#include "platform/asset.h"

namespace tinwing {

class Font : public Asset {
 public:
  static constexpr const char* kAssetType = "Font";
  std::string absolutePath;  // file to open with the rasteriser
};

}  // namespace tinwing
