// The scene graph: owns every scene object and template, keeps the find indexes, runs the
// component hooks in creation order and removes destroyed objects at the end of the frame.
// Engine-internal; game code sees it through platform/world.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/routine_scheduler.h"
#include "platform/component.h"
#include "platform/object.h"

namespace tinwing {

class World;

class SceneGraph {
 public:
  explicit SceneGraph(World& world);
  ~SceneGraph();
  SceneGraph(const SceneGraph&) = delete;
  SceneGraph& operator=(const SceneGraph&) = delete;

  // --- Creation ---
  // A new object (active, at the parent's origin). A template is never found, ticked or given
  // hooks; it only serves as the original of copies, and survives scene changes.
  SceneObject& NewObject(std::string name, Transform* parent = nullptr, bool asTemplate = false);
  // A new object with the name, tag and local pose of `original` (no components, no children).
  SceneObject& NewObjectLike(const SceneObject& original, Transform* parent, bool asTemplate);
  // Adds a component. Outside a batch and for non-templates its OnCreate runs at once, then
  // OnEnable if the object is active in the hierarchy.
  Component* NewComponent(SceneObject& object, const ComponentType& type);
  // While a batch is open, hooks of new objects are held back. EndBatch runs OnCreate for every
  // component created in the batch (creation order), then OnEnable for those active and enabled.
  // The content loader builds whole scenes and copies this way, so references between the new
  // objects are all set before any hook runs. Batches nest.
  // Room for `components` components and `children` children of `object`, so that building a
  // copy grows each list once.
  void ReserveParts(SceneObject& object, std::size_t components, std::size_t children);
  void BeginBatch();
  void EndBatch();

  // Copies `original` and its hierarchy: every component is created fresh and its described
  // fields assigned (components only templates keep are left out of a copy that is not a
  // template, see ComponentType::copied); references into the original hierarchy are remapped
  // to the copy. The copy's own active flags follow the original's. Runs hooks as NewComponent
  // does (unless asTemplate).
  SceneObject& Copy(const SceneObject& original, Transform* parent, bool asTemplate = false);

  // Removes a template hierarchy at once. Templates never run hooks and no subsystem sees them,
  // so nothing is told; the content loader uses it for throwaway builds.
  void DiscardTemplate(SceneObject& root);

  // --- Finding (active, non-template objects, creation order) ---
  SceneObject* FindByName(std::string_view name) const;
  SceneObject* FindByTag(std::string_view tag) const;
  void FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  const std::vector<Component*>& ComponentsOfType(const ComponentType& type) const;
  std::size_t objectCount() const;  // live non-template objects
  // Every root object of the scene (templates excluded), creation order.
  void Roots(std::vector<SceneObject*>& out) const;
  // Every object active in the hierarchy and not destroyed, creation order (a walk, no index).
  void ActiveObjects(std::vector<SceneObject*>& out) const;

  // --- Activation (called by SceneObject::SetActive, Component::SetEnabled, SetParent) ---
  void OnActiveChanged(SceneObject& object);
  void OnEnabledChanged(Component& component);
  // Name and tag changes keep the find indexes right (called by SceneObject::SetName / SetTag).
  void Rename(SceneObject& object, std::string name);
  void Retag(SceneObject& object, std::string tag);

  // Grows with every change of a placement's local pose or parent anywhere in this graph, so
  // that a subsystem can tell in one comparison that no placement moved (see
  // Transform::changeCount for one placement).
  uint64_t placementChanges() const { return placementChanges_; }
  void NotePlacementChange() { ++placementChanges_; }

  // --- Frame passes ---
  void RunStarts();                  // OnStart for enabled, unstarted components (also new ones)
  void RunPhysicsStepHooks();        // OnPhysicsStep
  void RunFrameHooks();              // OnFrame
  void RunGuiHooks();                // OnGui
  void RunRoutines(float scaledDt);  // resumes routines whose wait is over
  RoutineScheduler& routines();
  void RunQuitHooks();  // OnQuit on every enabled component
  // Marks for removal at end of frame (delay 0) or after `delay` seconds of game time.
  void Destroy(SceneObject& object, float delay);
  void Destroy(Component& component);
  // Advances delayed destroys by `dt` seconds of game time.
  void TickDelayedDestroys(float dt);
  // Removes what was destroyed: OnDisable and OnDestroy on its components, then every handle to
  // it turns false. `onRemoved` sees the objects of each removed hierarchy just before they go.
  template <class F>
  void FlushDestroyed(F&& onRemoved) {
    FlushDestroyedImpl(
        [](void* ctx, std::span<SceneObject* const> objects) {
          (*static_cast<std::remove_reference_t<F>*>(ctx))(objects);
        },
        &onRemoved);
  }
  // Removes every non-template object (scene change), with the same hooks as destroy.
  template <class F>
  void ClearScene(F&& onRemoved) {
    ClearSceneImpl(
        [](void* ctx, std::span<SceneObject* const> objects) {
          (*static_cast<std::remove_reference_t<F>*>(ctx))(objects);
        },
        &onRemoved);
  }

 private:
  struct Impl;
  using RemovedCallback = void (*)(void*, std::span<SceneObject* const>);
  void FlushDestroyedImpl(RemovedCallback cb, void* ctx);
  void ClearSceneImpl(RemovedCallback cb, void* ctx);
  std::unique_ptr<Impl> impl_;
  uint64_t placementChanges_ = 0;
};

}  // namespace tinwing
