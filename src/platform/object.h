// Scene objects and their placements. Implemented in engine/core/object.cpp.
// A scene object has a name, a tag, an own active flag, one placement (`Transform`) and an ordered
// list of components. It is active in the hierarchy when its own flag and every parent's are set.
// Objects are created and removed only through the `World` (see world.h); game code holds them by
// `Ref<SceneObject>` or by plain pointer within one hook.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace tinwing {

class SceneObject;
class World;
class SceneGraph;  // engine side: owns objects, keeps indexes, runs hooks

// Position, rotation and scale relative to the parent, with ordered children.
class Transform : public Handled {
 public:
  static constexpr const char* kTypeName = "Transform";

  SceneObject& object() const { return *object_; }

  // Local pose (relative to parent).
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat r);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }
  void SetLocalScale(Vec3 s);

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat r);
  void SetEulerAngles(Vec3 degrees) { SetRotation(FromEuler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat r);

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return Inverse(localToWorld()); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

  // Moves by `delta` in world axes (or own axes when `ownAxes`).
  void Translate(Vec3 delta, bool ownAxes = false);
  // Rotates by Euler angles in own axes.
  void Rotate(Vec3 degrees);

  // Hierarchy. SetParent keeps the world pose by default; nullptr makes a root.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool keepWorldPose = true);
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  // Direct child by name, or a path "a/b/c" through children; nullptr if absent. Sees inactive
  // ones.
  Transform* FindChild(std::string_view nameOrPath) const;
  Transform* root();

  // Incremented on every change of this placement's local pose or parent; physics and rendering
  // use it to notice hand-made moves.
  uint32_t changeCount() const { return changeCount_; }

 private:
  friend class SceneObject;
  friend class SceneGraph;
  void Touched();
  SceneObject* object_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  uint32_t changeCount_ = 0;
};

class SceneObject : public Handled {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string n);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t);  // "Untagged" when empty
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Sets the own flag; OnEnable / OnDisable run on the components whose effective state changes.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  // True once destroyed (the object stays until the end of the frame).
  bool destroyed() const { return destroyed_; }
  // A template object lives outside any scene: never found, never ticked, only copied.
  bool templateObject() const { return template_; }

  // First component of type T (or derived from T), or nullptr.
  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (!c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetAll(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // First component of T in this object or its children, depth first.
  template <class T>
  T* GetInChildren(bool includeInactive = false) const {
    if (T* t = Get<T>()) return t;
    for (std::size_t i = 0; i < transform_.childCount(); ++i) {
      SceneObject& child = transform_.GetChild(i)->object();
      if (!includeInactive && !child.activeInHierarchy()) continue;
      if (T* t = child.GetInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  // Adds a component of type T. Its OnCreate runs at once, then OnEnable if the object is active.
  template <class T>
  T* Add() {
    return static_cast<T*>(AddComponent(ComponentTypeOf<T>()));
  }
  Component* AddComponent(const ComponentType& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class SceneGraph;
  friend class Transform;
  friend class Component;  // a component tells the owning graph of enable changes and routines
  SceneObject();
  ~SceneObject() override;

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool template_ = false;
  bool indexed_ = false;  // listed in the find-by-name and find-by-tag indexes
  bool removed_ = false;  // being removed at the end of the frame
  uint64_t creationIndex_ = 0;
  // The scene graph's find-index lists for this name and tag, looked up once and kept while
  // `listEpoch_` matches the graph's (copies of a template take the template's, so spawning does
  // not hash names).
  mutable std::vector<SceneObject*>* nameList_ = nullptr;
  mutable std::vector<SceneObject*>* tagList_ = nullptr;
  mutable uint32_t listEpoch_ = 0;
  World* world_ = nullptr;
  SceneGraph* graph_ = nullptr;  // the graph that created and owns this object
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace tinwing
