// The engine's World: the scene graph of the loaded scene plus the services components reach.
// Services the engine builds later (store, application, scene loading) are plugged in by it; the
// world does not own them.
#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/scene_graph.h"
#include "engine/type_registry.h"
#include "platform/world.h"

namespace tinwing {

class WorldImpl final : public World {
 public:
  WorldImpl();
  ~WorldImpl() override;

  SceneGraph& graph() { return graph_; }

  void SetStore(PreferenceStore* store) { store_ = store; }
  void SetDataFiles(DataFiles* files) { dataFiles_ = files; }
  void SetApplication(Application* app) { app_ = app; }
  void SetScenes(SceneLoader* scenes) { scenes_ = scenes; }
  void SetResources(Resources* resources) { resources_ = resources; }
  void SetLaunchOptions(const LaunchOptions& options) { launchOptions_ = options; }
  void SetTypes(const TypeRegistry* types) { types_ = types; }
  // `asType` is the subsystem as a pointer to the type it is looked up by.
  void AddSubsystem(std::type_index type, void* asType) { subsystems_.emplace_back(type, asType); }
  void* FindSubsystemOf(std::type_index type) const { return FindSubsystem(type); }

  SceneObject& CreateObject(std::string_view name) override;
  SceneObject* Find(std::string_view name) const override;
  SceneObject* FindWithTag(std::string_view tag) const override;
  void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const override;
  const std::vector<Component*>& FindComponentsOf(const ComponentType& type) const override;
  SceneObject& Copy(const SceneObject& original, Vec3 position, Quat rotation,
                    Transform* parent) override;
  SceneObject& Copy(const SceneObject& original, Transform* parent) override;
  void Destroy(SceneObject& object, float delay) override;
  void Destroy(Component& component) override;
  std::size_t objectCount() const override;
  void FindAllActive(std::vector<SceneObject*>& out) const override;
  const ComponentType* FindComponentType(std::string_view name) const override {
    return types_ != nullptr ? types_->FindComponent(name) : nullptr;
  }

  Time& time() override { return time_; }
  Input& input() override { return input_; }
  Screen& screen() override { return screen_; }
  SceneLoader& scenes() override;
  PreferenceStore& store() override;
  DataFiles& dataFiles() override { return *dataFiles_; }
  Random& random() override { return random_; }
  Application& app() override;
  Resources& resources() override;
  RunStats& runStats() override { return runStats_; }
  const LaunchOptions& launchOptions() const override { return launchOptions_; }

 protected:
  void* FindSubsystem(std::type_index type) const override;

 private:
  // Declared before the graph: its routine scheduler keeps a reference to the clock.
  Time time_;
  Input input_;
  Screen screen_;
  Random random_;
  RunStats runStats_;
  LaunchOptions launchOptions_;
  SceneGraph graph_;
  PreferenceStore* store_ = nullptr;
  DataFiles* dataFiles_ = nullptr;
  Application* app_ = nullptr;
  SceneLoader* scenes_ = nullptr;
  Resources* resources_ = nullptr;
  const TypeRegistry* types_ = nullptr;
  std::vector<std::pair<std::type_index, void*>> subsystems_;
};

}  // namespace tinwing
