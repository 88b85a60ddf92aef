// Resources: described records stored as content files under content/resources/, loaded by path
// without extension ("Scriptable Objects/PlayerAirplanes"). A loaded resource is cached for the
// whole process and survives scene changes. A component type whose code loads one declares it
// (TypeBuilder::UsesResource): scene loads then read it with the scene, and Load finds it ready.
// Implemented in engine/content/scene_service.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/asset.h"

namespace tinwing {

// Base of resource types. A resource type declares kTypeName, kAssetType (same text) and a
// static Describe, and is registered with the content type registry.
class Resource : public Asset {};

class Resources {
 public:
  virtual ~Resources() = default;
  // Loads (once) and returns the resource at `path`, or nullptr with an error logged that names
  // the file when it is missing, malformed or of another type. Such a failure is a content error
  // of the running scene: a headless run ends on it.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(LoadResource(path, T::kTypeName));
  }
  virtual std::shared_ptr<Resource> LoadResource(std::string_view path,
                                                 std::string_view expectedType) = 0;
  // Absolute path of a content file (for backends that read files themselves).
  virtual std::string ContentPath(std::string_view relative) const = 0;
};

}  // namespace tinwing
