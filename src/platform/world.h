// The world: the loaded scene's objects and the services, as game code sees them.
// Implemented in engine/core/world_impl.cpp.
// Components reach it through `world()`. The game's own singletons use `World::Current()`.
#pragma once

#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/application.h"
#include "platform/component.h"
#include "platform/data_files.h"
#include "platform/input.h"
#include "platform/launch_options.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/run_stats.h"
#include "platform/scene_loader.h"
#include "platform/screen.h"
#include "platform/store.h"
#include "platform/time.h"

namespace tinwing {

class World {
 public:
  virtual ~World() = default;

  // The world the engine is running (one per process at a time).
  static World& Current();
  static bool HasCurrent();

  // --- Objects of the loaded scene ---
  // A new empty active root object.
  virtual SceneObject& CreateObject(std::string_view name) = 0;
  // Finds active objects of the loaded scene, in creation order; nullptr when none.
  virtual SceneObject* Find(std::string_view name) const = 0;
  virtual SceneObject* FindWithTag(std::string_view tag) const = 0;
  virtual void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const = 0;
  // First enabled component of type T on an active object, in creation order.
  template <class T>
  T* FindComponent() const {
    for (Component* c : FindComponentsOf(ComponentTypeOf<T>()))
      if (T* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  void FindComponents(std::vector<T*>& out) const {
    for (Component* c : FindComponentsOf(ComponentTypeOf<T>()))
      if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  // Enabled components of exactly this type on active objects (cheap: kept indexed by type).
  virtual const std::vector<Component*>& FindComponentsOf(const ComponentType& type) const = 0;
  // Every active object of the loaded scene, in creation order. A walk over the scene, not an
  // index: for rare look-ups, such as a component that may be disabled.
  virtual void FindAllActive(std::vector<SceneObject*>& out) const = 0;

  // Copies `original` (a template or any object) with its whole hierarchy and every component's
  // field values; components only templates keep (see ComponentType::copied) are left out.
  // References inside the copied hierarchy point into the copy. The copy is a root at
  // `position` / `rotation` (world), or a child of `parent` keeping that world pose.
  virtual SceneObject& Copy(const SceneObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr) = 0;
  // Copy keeping the original's local pose.
  virtual SceneObject& Copy(const SceneObject& original, Transform* parent = nullptr) = 0;

  // Marks the object (and its children) for removal at the end of this frame, or after `delay`
  // seconds of game time. Handles stay true until the removal.
  virtual void Destroy(SceneObject& object, float delay = 0) = 0;
  virtual void Destroy(Component& component) = 0;
  // Number of live scene objects (templates excluded).
  virtual std::size_t objectCount() const = 0;

  // The component type content names `name` ("Type", or "Module.Type" for a type of a named
  // module); nullptr when the engine has none registered under that name.
  virtual const ComponentType* FindComponentType(std::string_view name) const = 0;

  // --- Services ---
  virtual Time& time() = 0;
  virtual Input& input() = 0;
  virtual Screen& screen() = 0;
  virtual SceneLoader& scenes() = 0;
  virtual PreferenceStore& store() = 0;
  // Named files in the data directory (in memory when the run uses a memory store).
  virtual DataFiles& dataFiles() = 0;
  virtual Random& random() = 0;
  virtual Application& app() = 0;
  virtual Resources& resources() = 0;
  // The game's figures of its runs; they last as long as the world, across scene changes.
  virtual RunStats& runStats() = 0;
  // How the process was started, as the app handed it to the engine.
  virtual const LaunchOptions& launchOptions() const = 0;

  // Engine subsystems (physics world, audio mixer, UI, ...) by type; nullptr when not present.
  template <class S>
  S* Subsystem() const {
    return static_cast<S*>(FindSubsystem(std::type_index(typeid(S))));
  }

 protected:
  virtual void* FindSubsystem(std::type_index type) const = 0;
};

}  // namespace tinwing
