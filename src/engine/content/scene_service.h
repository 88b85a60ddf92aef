// Scene loading and resources: reads content/build.json, parses scene, template and resource files
// (off the main thread for asynchronous loads) and builds the parsed objects into the scene graph
// on the main thread. Engine-internal; game code sees the `SceneLoader` and `Resources` interfaces.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/scene_graph.h"
#include "engine/type_registry.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"

namespace tinwing {

class SceneServiceImpl;

class SceneService : public SceneLoader, public Resources {
 public:
  SceneService(const TypeRegistry& registry, SceneGraph& graph, std::string contentDir,
               std::string generatedDir);
  ~SceneService() override;

  // Reads build.json. False with a message naming the file and the place in it.
  bool ReadBuildList(std::string& error);

  // Parses and builds a scene now, replacing the current one: `unloadOld` is called between the
  // successful parse and the build (it removes the old scene's objects). On a content error the
  // old scene stays and `error` holds one message: file, JSON pointer, what was expected.
  bool LoadNow(const std::string& nameOrIndex, const std::function<void()>& unloadOld,
               std::string& error);
  bool LoadFromText(const std::string& json, const std::string& name, int buildIndex,
                    const std::function<void()>& unloadOld, std::string& error);

  // End of frame: performs a pending immediate load, or activates an asynchronous load that is
  // parsed and allowed to activate. Returns true when the scene changed. A failed load logs its
  // message, leaves the old scene, and reports it through `error`.
  bool ActivatePending(const std::function<void()>& unloadOld, std::string& error);
  // At the end of a frame, wait for the files of a load that is allowed to activate instead of
  // letting it activate in a later frame (see EngineConfig::waitForSceneReads).
  void SetWaitForReads(bool wait);

  // SceneLoader
  int activeBuildIndex() const override;
  const std::string& activeName() const override;
  int sceneCountInBuild() const override;
  int BuildIndexOf(std::string_view name) const override;
  void Load(std::string_view name) override;
  void Load(int buildIndex) override;
  std::shared_ptr<SceneLoad> LoadAsync(std::string_view name) override;
  std::shared_ptr<SceneLoad> LoadAsync(int buildIndex) override;

  // Resources
  std::shared_ptr<Resource> LoadResource(std::string_view path,
                                         std::string_view expectedType) override;
  std::string ContentPath(std::string_view relative) const override;

  // Whether the resource at `path` is loaded (read with a scene that declares it, or on first use).
  bool HasResource(std::string_view path) const;
  // Content files read on the main thread so far (see ContentLibrary::mainThreadReads).
  int mainThreadReads() const;
  // The build scene shown before the active one; -1 when there is none.
  int previousBuildIndex() const;
  void ForgetPreviousScene();
  // The first content failure of a resource loaded on first use since the last call, or "".
  std::string TakeFirstUseError();

  // Writes every registered component, resource and asset type with its fields (--list-types).
  std::string ListTypes() const;

 private:
  std::unique_ptr<SceneServiceImpl> impl_;
};

}  // namespace tinwing
