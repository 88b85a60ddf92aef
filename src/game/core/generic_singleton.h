// The service pattern of the game: one instance of a service component per scene, reached through
// the class-wide `Instance()`, which finds the scene's instance or creates a bare one.
#pragma once

#include <cassert>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace tinwing::game {

// Base of the game's services. T derives from GenericSingleton<T> and declares kTypeName equal to
// its class name. The remembered instance lives for the process but counts as empty as soon as
// its object is removed (as a rule when its scene unloads); the next access then finds or creates
// the new scene's one. A second instance in a scene is never destroyed: the first found is kept.
template <class T>
class GenericSingleton : public Component {
 public:
  // The scene's instance of T; never empty after the call. Order: the remembered one while it
  // lives; else the first T (enabled or not) on an active object; else a new T added to the
  // active object named after the class, which is created empty when there is none.
  static T& Instance() {
    if (T* alive = _instance.get()) return *alive;
    World& world = World::Current();
    _instance = world.template FindComponent<T>();
    if (!_instance) {
      // A disabled service still counts; finding it takes a walk over the scene, which happens
      // only on a service's first use in a scene.
      std::vector<SceneObject*> active;
      world.FindAllActive(active);
      for (SceneObject* o : active)
        if (T* t = o->template Get<T>()) {
          _instance = t;
          break;
        }
    }
    if (!_instance) {
      SceneObject* holder = world.Find(T::kTypeName);
      if (holder == nullptr) holder = &world.CreateObject(T::kTypeName);
      _instance = holder->template Add<T>();
    }
    assert(_instance && "a new service component must be alive");
    return *_instance;
  }

  // The instance remembered now, without finding or creating one (may be empty).
  static Ref<T> Existing() { return _instance; }

  // The application is quitting: forget the instance. Overrides must call this.
  void OnQuit() override { _instance = Ref<T>(); }

 protected:
  // Places this service's object under the active object named `parentGOName`, creating an empty
  // object of that name when there is none. nullptr (no name at all) does nothing; an empty text
  // is a name like any other.
  void SetParent(const char* parentGOName) {
    if (parentGOName == nullptr) return;
    World& w = world();
    SceneObject* parent = w.Find(parentGOName);
    if (parent == nullptr) parent = &w.CreateObject(parentGOName);
    transform().SetParent(&parent->transform());
  }

 private:
  static inline Ref<T> _instance;
};

}  // namespace tinwing::game
