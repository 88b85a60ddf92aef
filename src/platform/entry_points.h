// Named entry points: how content wires a widget event (a button click, a slider change) to an
// operation of a component, with no code in the content. Each component type registers the
// operations content may call, once, from its Install function:
//
//   EntryPoints::Register<UiManager>("FncSdrInput", EntryArgKind::None,
//       [](UiManager& m, const EntryArgs& a) { m.FncSdrInput(a.SenderAs<Slider>()); });
//
// and content lists targets on the widget:
//   "onValueChanged": [{"target": {"ref": "ui"}, "entry": "UiManager.FncSdrInput"}]
//   "onClick": [{"target": {"ref": "menu"}, "entry": "ButtonPress.FncBtnPress", "argument":
//   "Settings"}]
//
// A target whose object is not given or lacks the entry's component, an unknown entry point or an
// argument of the wrong kind is a load error naming the file and the place (see CheckEventTargets).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/reflect.h"

namespace tinwing {

class SceneObject;

// What an entry point takes from the content's "argument" text.
enum class EntryArgKind { None, String, Int, Float, Bool };

// What the call receives.
struct EntryArgs {
  Component* sender = nullptr;  // the widget whose event fired (Button, Slider, ...)
  std::string argument;         // content text, already checked against the entry's kind
  float value = 0;              // the widget's value when it has one (a slider's new value)

  template <class T>
  T* SenderAs() const {
    return dynamic_cast<T*>(sender);
  }
  // The argument read as a number or flag; `fallback` when empty.
  int AsInt(int fallback = 0) const;
  float AsFloat(float fallback = 0) const;
  bool AsBool(bool fallback = false) const;  // "true"/"false"/"1"/"0"
};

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

struct EntryPoint {
  std::string componentType;
  std::string name;
  EntryArgKind argKind = EntryArgKind::None;
  std::function<void(Component& target, const EntryArgs& args)> call;
};

class EntryPoints {
 public:
  // Registers (or replaces) `componentType.name`. Registration is process-wide and idempotent, so
  // every engine built in a process may call it again.
  static void Register(std::string_view componentType, std::string_view name, EntryArgKind argKind,
                       std::function<void(Component&, const EntryArgs&)> call);
  template <class T, class F>
  static void Register(std::string_view name, EntryArgKind argKind, F f) {
    Register(T::kTypeName, name, argKind,
             [f](Component& c, const EntryArgs& a) { f(static_cast<T&>(c), a); });
  }
  // `qualified` is "ComponentType.EntryName"; nullptr when not registered.
  static const EntryPoint* Find(std::string_view qualified);

  // Calls every target in order: finds the component of the entry's type (or a type derived from
  // it) on the target object and runs the entry. A target gone since loading, or without such a
  // component, is logged and skipped.
  static void Invoke(const std::vector<EventTarget>& targets, Component* sender, float value = 0);
};

// Load check for a list of targets in field `fieldName`: "" when usable, else
// "fieldName: [i] what is wrong" (for Component::CheckFields).
std::string CheckEventTargets(const std::vector<EventTarget>& targets, std::string_view fieldName);

}  // namespace tinwing
