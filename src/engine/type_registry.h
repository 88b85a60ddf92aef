// The registry of everything content files can name: component types, resource types and the
// loaders of asset types, each under one name. The engine's subsystems register into it directly
// (InstallPhysics, InstallUi, ...); game modules through the ModuleRegistrar it implements.
// A name taken twice is refused and kept as an error; Engine::Init reports it and does not start.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/asset.h"
#include "platform/component.h"
#include "platform/module.h"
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

class TypeRegistry final : public ModuleRegistrar {
 public:
  TypeRegistry();
  ~TypeRegistry() override;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // The loader of asset type `assetType` ("texture", "mesh", ...); a second one is refused.
  void RegisterAssetLoader(const std::string& assetType, AssetLoader loader);

  void OnSceneLoaded(std::function<void(World&)> callback) override;
  ModuleRegistrar& Module(std::string_view name) override;
  const std::string& moduleName() const override;

  // Look-ups by the name content uses ("Type" or "Module.Type").
  const ComponentType* FindComponent(std::string_view name) const;
  const ResourceType* FindResource(std::string_view name) const;
  const AssetLoader* FindAssetLoader(std::string_view assetType) const;
  // The name `type` is registered under (the first, if several); its plain name when none.
  std::string NameOf(const TypeDesc& type) const;

  const std::map<std::string, const ComponentType*, std::less<>>& components() const {
    return components_;
  }
  const std::map<std::string, ResourceType, std::less<>>& resources() const { return resources_; }
  const std::map<std::string, AssetLoader, std::less<>>& assetLoaders() const {
    return assetLoaders_;
  }
  const std::vector<std::function<void(World&)>>& sceneLoadedCallbacks() const {
    return sceneLoaded_;
  }

  // Registrations that were refused, one message each, in order; empty when all went well.
  const std::vector<std::string>& errors() const { return errors_; }
  // The refusals as one message ("type registration failed: ..."); empty when there were none.
  std::string ErrorMessage() const;
  // Called by Engine::Init once the registrations were accepted.
  void MarkStarted() { started_ = true; }

 protected:
  void AddComponent(const ComponentType& type, const std::type_info& cls) override;
  void AddResource(const TypeDesc& type, std::shared_ptr<Resource> (*create)(),
                   const std::type_info& cls) override;

 private:
  class Scope;
  friend class Scope;
  void AddComponentIn(const std::string& module, const ComponentType& type,
                      const std::type_info& cls);
  void AddResourceIn(const std::string& module, const TypeDesc& type,
                     std::shared_ptr<Resource> (*create)(), const std::type_info& cls);
  void CheckEntryPoints(const std::string& name, const ComponentType& type);
  void Refuse(std::string message);

  std::map<std::string, const ComponentType*, std::less<>> components_;
  std::map<std::string, ResourceType, std::less<>> resources_;
  std::map<std::string, AssetLoader, std::less<>> assetLoaders_;
  // Who registered each name, for the message when it is taken again.
  std::map<std::string, std::string, std::less<>> componentOwners_;
  std::map<std::string, std::string, std::less<>> resourceOwners_;
  std::unordered_map<const TypeDesc*, std::string> names_;
  std::map<std::string, std::unique_ptr<Scope>, std::less<>> modules_;
  std::vector<std::function<void(World&)>> sceneLoaded_;
  std::vector<std::string> errors_;
  bool started_ = false;
};

}  // namespace tinwing
