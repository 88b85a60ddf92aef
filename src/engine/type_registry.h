// The registry of everything content files can name: component types, resource types and the
// loaders of asset types. Each subsystem registers its own in one function
// (RegisterCoreTypes, RegisterPhysicsTypes, ...), called by the app and the test harness.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/resources.h"

namespace tinwing {

// Reads one asset file. Runs off the main thread during scene loads: touch no engine state.
// On failure returns nullptr and sets `error` (what is wrong with the file).
using AssetLoader =
    std::function<std::shared_ptr<Asset>(const std::string& absolutePath, std::string& error)>;

struct ResourceType {
  const TypeDesc* desc = nullptr;
  std::shared_ptr<Resource> (*create)() = nullptr;
};

class TypeRegistry {
 public:
  template <class T>
  void RegisterComponent() {
    components_[T::kTypeName] = &ComponentTypeOf<T>();
  }
  template <class T>
  void RegisterResource() {
    resources_[T::kTypeName] = ResourceType{
        &RecordTypeOf<T>(), []() -> std::shared_ptr<Resource> { return std::make_shared<T>(); }};
  }
  void RegisterAssetLoader(const std::string& assetType, AssetLoader loader) {
    assetLoaders_[assetType] = std::move(loader);
  }

  const ComponentType* FindComponent(const std::string& name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : it->second;
  }
  const ResourceType* FindResource(const std::string& name) const {
    auto it = resources_.find(name);
    return it == resources_.end() ? nullptr : &it->second;
  }
  const AssetLoader* FindAssetLoader(const std::string& assetType) const {
    auto it = assetLoaders_.find(assetType);
    return it == assetLoaders_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, const ComponentType*>& components() const { return components_; }
  const std::map<std::string, ResourceType>& resources() const { return resources_; }
  const std::map<std::string, AssetLoader>& assetLoaders() const { return assetLoaders_; }

 private:
  std::map<std::string, const ComponentType*> components_;
  std::map<std::string, ResourceType> resources_;
  std::map<std::string, AssetLoader> assetLoaders_;
};

}  // namespace tinwing
