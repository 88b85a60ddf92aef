// Named entry points: how content wires a widget event (a button click, a slider change) to an
// operation of a component, with no code in the content. A component type declares the operations
// content may call in its Describe, next to its fields:
//
//   b.Entry("FncSdrInput", EntryArgKind::None,
//           [](UiManager& m, const EntryArgs& a) { m.FncSdrInput(a.SenderAs<Slider>()); });
//
// and content lists targets on the widget:
//   "onValueChanged": [{"target": {"ref": "ui"}, "entry": "UiManager.FncSdrInput"}]
//   "onClick": [{"target": {"ref": "menu"}, "entry": "ButtonPress.FncBtnPress", "argument":
//   "Settings"}]
// The part before the last dot is the component type as registered with the engine (a type of a
// named module is "Module.Type", so "Prototype.Mover.FncGo"); entry points of types the engine
// has not registered do not exist for it.
//
// A target whose object is not given or lacks the entry's component, an unknown entry point or an
// argument of the wrong kind is a load error naming the file and the place (see CheckEventTargets).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/reflect.h"

namespace tinwing {

class SceneObject;
class World;

// One wired call: a component of `entry`'s type on `target`, the entry point, the argument text.
struct EventTarget {
  static constexpr const char* kTypeName = "EventTarget";
  Ref<SceneObject> target;
  std::string entry;     // "ComponentType.EntryName"
  std::string argument;  // empty: none

  static void Describe(TypeBuilder<EventTarget>& b) {
    b.Field<&EventTarget::target>("target")
        .Field<&EventTarget::entry>("entry")
        .Field<&EventTarget::argument>("argument");
  }
};

// An entry point found for a "Type.Entry" text: the registered component type and its entry.
struct FoundEntryPoint {
  const ComponentType* type = nullptr;
  const EntryPointDesc* entry = nullptr;
};

class EntryPoints {
 public:
  // Looks up `qualified` ("Type.Entry") among the component types registered with `world`'s
  // engine; false when the type or the entry is unknown.
  static bool Find(const World& world, std::string_view qualified, FoundEntryPoint& out);

  // Calls every target in order: finds the component of the entry's type (or a type derived from
  // it) on the target object and runs the entry. A target gone since loading, or without such a
  // component, is logged and skipped.
  static void Invoke(const std::vector<EventTarget>& targets, Component& sender, float value = 0);
};

// Load check for a list of targets in field `fieldName`: "" when usable, else
// "fieldName: [i] what is wrong" (for Component::CheckFields).
std::string CheckEventTargets(const World& world, const std::vector<EventTarget>& targets,
                              std::string_view fieldName);

}  // namespace tinwing
