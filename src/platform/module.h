// A game module's way into the engine at start-up: it registers what content may name (component
// types with the fields and entry points their Describe declares, resource types) and the
// callbacks it needs per scene. The game sees the engine only through this and the rest of
// src/platform/.
//
//   void InstallGame(ModuleRegistrar& r) {
//     r.RegisterComponent<ScManager>();                // content: "ScManager"
//     ModuleRegistrar& proto = r.Module("Prototype");
//     proto.RegisterComponent<ConstrainMotion>();      // content: "Prototype.ConstrainMotion"
//   }
//
// A name registered twice in one module (two classes, or one class twice) is refused: the engine
// does not start, and its message names both registrations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/resources.h"

namespace tinwing {

class World;

class ModuleRegistrar {
 public:
  virtual ~ModuleRegistrar() = default;

  // Registers component class T under its kTypeName, qualified by the module's name. A component
  // type name is words of letters, digits and '_', single spaces between them ("speed movement").
  template <class T>
  void RegisterComponent() {
    AddComponent(ComponentTypeOf<T>(), typeid(T));
  }
  // Registers resource class T (content: {"type": kTypeName, "fields": {...}}).
  template <class T>
  void RegisterResource() {
    AddResource(
        RecordTypeOf<T>(), []() -> std::shared_ptr<Resource> { return std::make_shared<T>(); },
        typeid(T));
  }
  // Runs `callback` after every scene load, once the scene's objects exist (callbacks run in the
  // order registered, after the engine's own subsystems have seen the new scene).
  virtual void OnSceneLoaded(std::function<void(World&)> callback) = 0;

  // The registrar of module `name` (letters, digits and '_'; created on first use): the types it
  // registers are named "name.Type" in content and in --list-types, so a second module may reuse
  // the class names of the first. The registrar the game is installed with has plain names.
  virtual ModuleRegistrar& Module(std::string_view name) = 0;
  // This registrar's module name; empty for the main one.
  virtual const std::string& moduleName() const = 0;

 protected:
  virtual void AddComponent(const ComponentType& type, const std::type_info& cls) = 0;
  virtual void AddResource(const TypeDesc& type, std::shared_ptr<Resource> (*create)(),
                           const std::type_info& cls) = 0;
};

// Registers every game component and resource type, and the game's per-scene callbacks. Defined
// by the game (src/game/core/install_game.cpp); the app and the tests pass it to the engine.
void InstallGame(ModuleRegistrar& registrar);

}  // namespace tinwing
