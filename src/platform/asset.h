// Assets: data loaded from files under the content directory and shared by reference
// (std::shared_ptr). A field of type std::shared_ptr<A> is set in content with {"asset": "path"}.
// Each asset type names itself with `static constexpr const char* kAssetType`, and a loader for it
// is registered by the subsystem that owns the type (textures by rendering, clips by audio, ...).
// Header only; loaders are registered through engine/type_registry.h and run by engine/content/.
#pragma once

#include <string>

namespace tinwing {

class Asset {
 public:
  virtual ~Asset() = default;
  // Path relative to the content directory, as written in content ("audio/coin.wav").
  const std::string& path() const { return path_; }
  void setPath(std::string p) { path_ = std::move(p); }

 private:
  std::string path_;
};

}  // namespace tinwing
