// Components: the behaviour attached to scene objects, and the hooks the engine calls.
// Implemented in engine/core/component.cpp; the hooks are run by engine/core/scene_graph.cpp.
//
// Frame order (one frame):
//   1. input poll   2. OnStart for components not yet started   3. physics: per fixed step,
//   OnPhysicsStep, world step, then OnCollision / OnTriggerEnter / OnTriggerLeave
//   4. UI pointer events   5. OnFrame   6. routines   7. OnGui, render
//   8. end of frame: destroyed objects removed (OnDisable, OnDestroy), then a pending scene switch.
// Among components hooks run in creation order. Only components whose class overrides a per-frame
// hook are visited for it, so a component without OnFrame costs nothing per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "platform/ref.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace tinwing {

class SceneObject;
class Transform;
class World;
class Component;
class Collider;
struct Collision;

// Which hooks a component class overrides (computed at compile time from the class).
enum HookBits : uint32_t {
  kHookStart = 1u << 0,
  kHookFrame = 1u << 1,
  kHookPhysicsStep = 1u << 2,
  kHookGui = 1u << 3,
  kHookQuit = 1u << 4,
  // The life-cycle hooks: a component whose class leaves them alone is not called for them.
  kHookCreate = 1u << 5,
  kHookEnable = 1u << 6,
  kHookDisable = 1u << 7,
  kHookDestroy = 1u << 8,
};

struct ComponentType : TypeDesc {
  Component* (*create)() = nullptr;
  // Builds a new component in `memory`: `size` bytes taken by an earlier one of this type, whose
  // destructor has run (the engine reuses removed components' memory).
  Component* (*createAt)(void* memory) = nullptr;
  std::size_t size = 0;
  uint32_t hooks = 0;
  // False for a part only a template needs: data that game code reads from the template itself,
  // and no copy ever uses. A copy leaves such components out, unless it is made as a template.
  bool copied = true;
  // Small and dense, from 1, one per described component class: the engine keeps what it holds
  // per type in arrays indexed by it.
  uint32_t id = 0;
};

namespace detail {
uint32_t NextComponentTypeId();
}  // namespace detail

class Component : public Handled {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const ComponentType& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  // Enables or disables this component on its own; OnEnable / OnDisable follow when the
  // object is active in the hierarchy.
  void SetEnabled(bool e);
  // Enabled, and its object active in the hierarchy.
  bool activeAndEnabled() const;
  bool destroyed() const { return destroyed_; }
  // Being removed: its OnDisable / OnDestroy are running in the end-of-frame removal, and it is
  // gone once that is over.
  bool removing() const { return removed_; }
  bool started() const { return started_; }

  // Starts a routine owned by this component. Its first step runs inside this call. It stops when
  // the component is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  // Hooks. See the frame order above.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnCollision(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerLeave(Collider&) {}
  virtual void OnGui() {}
  virtual void OnQuit() {}
  virtual void OnDestroy() {}

  // Content check, run by the loader after the fields are set and before any hook: returns ""
  // when the fields are usable, else "FieldName: what is wrong" (the loader reports it with the
  // file and the field's place, and the load fails).
  virtual std::string CheckFields() const { return {}; }

 private:
  friend class SceneGraph;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  bool enableHookDone_ = false;   // OnEnable has run and OnDisable has not run since
  bool createHookDone_ = false;   // OnCreate has run (held back while a batch is open)
  bool indexed_ = false;          // listed in the find-by-type index
  bool removed_ = false;          // being removed at the end of the frame: no more hooks
  bool routinesStarted_ = false;  // has started a routine: removal and deactivation stop them
  uint64_t creationIndex_ = 0;
};

namespace detail {
template <class T>
constexpr uint32_t HooksOf() {
  uint32_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnStart), void (Component::*)()>) h |= kHookStart;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) h |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
    h |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) h |= kHookGui;
  if constexpr (!std::is_same_v<decltype(&T::OnQuit), void (Component::*)()>) h |= kHookQuit;
  if constexpr (!std::is_same_v<decltype(&T::OnCreate), void (Component::*)()>) h |= kHookCreate;
  if constexpr (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) h |= kHookEnable;
  if constexpr (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) h |= kHookDisable;
  if constexpr (!std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>) h |= kHookDestroy;
  return h;
}
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<TypeBuilder<T>&>()))>>
    : std::true_type {};
template <class T, class = void>
struct HasBase : std::false_type {};
template <class T>
struct HasBase<T, std::void_t<typename T::DescribedBase>> : std::true_type {};
}  // namespace detail

// The type descriptor of component class T. T declares `static constexpr const char* kTypeName`
// and optionally `static void Describe(TypeBuilder<T>&)` for its content fields, and
// `using DescribedBase = B;` when it derives from another described component B, and
// `static constexpr bool kTemplateOnly = true;` when only templates need it (see
// ComponentType::copied).
template <class T>
const ComponentType& ComponentTypeOf() {
  static const ComponentType type = [] {
    ComponentType t;
    t.name = T::kTypeName;
    t.category = TypeDesc::Category::Component;
    t.hooks = detail::HooksOf<T>();
    t.id = detail::NextComponentTypeId();
    if constexpr (requires { T::kTemplateOnly; }) t.copied = !T::kTemplateOnly;
    if constexpr (!std::is_abstract_v<T>) {
      t.create = []() -> Component* { return new T(); };
      t.createAt = [](void* memory) -> Component* { return ::new (memory) T(); };
      t.size = sizeof(T);
    }
    if constexpr (detail::HasBase<T>::value) t.base = &ComponentTypeOf<typename T::DescribedBase>();
    if constexpr (detail::HasDescribe<T>::value) {
      TypeBuilder<T> b(t);
      T::Describe(b);
    }
    return t;
  }();
  return type;
}

}  // namespace tinwing
