/*
 * Registers the render component types with the engine's type registry and binds a load function
 * to the texture, mesh and font asset types. The loaders are captureless lambdas that pass the
 * path and error string straight on, so a null result reaches the caller with its message.
 */
#include <memory>

#include "engine/engine.h"
#include "engine/install.h"
#include "engine/render/asset_loaders.h"
#include "platform/render.h"

namespace tinwing {

void InstallRenderComponents(Engine& engine) {
  TypeRegistry& r = engine.registry();
  r.RegisterComponent<Camera>();
  r.RegisterComponent<Light>();
  r.RegisterComponent<Atmosphere>();
  r.RegisterComponent<MeshRenderer>();
  r.RegisterComponent<LineRenderer>();
  r.RegisterComponent<ParticleEmitter>();
  r.RegisterComponent<DestroyAfter>();
  r.RegisterComponent<CameraFollow>();

  // The explicit return type converts the typed pointer to shared_ptr<Asset>, giving the three
  // loaders one signature.
  r.RegisterAssetLoader(Texture::kAssetType,
                        [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                          return LoadImageFile(path, error);
                        });
  r.RegisterAssetLoader(Mesh::kAssetType,
                        [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                          return LoadObjFile(path, error);
                        });
  r.RegisterAssetLoader(Font::kAssetType,
                        [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                          return LoadFontFile(path, error);
                        });

}

}  // namespace tinwing
