// Resolving the entry points content wires to (through the engine's registered types) and
// calling them.
#include "platform/entry_points.h"

#include <charconv>
#include <cmath>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace tinwing {

namespace {

// The whole string must be the number: "12" parses, while "12px", " 12", the empty string and a
// value too large for int all fail.
bool ParseInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan", so the result must be finite as well. On failure `out`
// may already have been written; callers use it only after true.
bool ParseFloat(std::string_view s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseBool(std::string_view s, bool& out) {
  if (s == "true" || s == "1") return out = true, true;
  if (s == "false" || s == "0") return out = false, true;
  return false;
}

// Whether component type `t` is `type` or derives from it. Types are told apart by identity: two
// modules may each have a type of the same class name.
bool IsOfType(const TypeDesc* t, const ComponentType* type) {
  for (; t != nullptr; t = t->base)
    if (t == type) return true;
  return false;
}

// Takes the first live match in component order, so of two components of the same type on one
// object the earlier one receives the call.
Component* FindComponentOfType(const SceneObject& object, const ComponentType* type) {
  for (const auto& c : object.components())
    if (!c->destroyed() && IsOfType(&c->type(), type)) return c.get();
  return nullptr;
}

}  // namespace

// A missing or malformed argument gives the fallback, never a partly read number; AsFloat and
// AsBool keep the same rule.
int EntryArgs::AsInt(int fallback) const {
  int v = 0;
  return ParseInt(argument, v) ? v : fallback;
}

float EntryArgs::AsFloat(float fallback) const {
  float v = 0;
  return ParseFloat(argument, v) ? v : fallback;
}

bool EntryArgs::AsBool(bool fallback) const {
  bool v = false;
  return ParseBool(argument, v) ? v : fallback;
}

// Writes `out` only on success. An entry point that is described but has nothing to call counts as
// not found.
bool EntryPoints::Find(const World& world, std::string_view qualified, FoundEntryPoint& out) {
  // Splits at the last dot, so the type name may contain dots itself: "A.B.Run" is entry "Run" of
  // type "A.B".
  const std::size_t dot = qualified.rfind('.');
  if (dot == std::string_view::npos) return false;
  const ComponentType* type = world.FindComponentType(qualified.substr(0, dot));
  if (type == nullptr) return false;
  const EntryPointDesc* entry = type->FindEntry(qualified.substr(dot + 1));
  if (entry == nullptr || !entry->call) return false;
  out = FoundEntryPoint{type, entry};
  return true;
}

// Calls the targets in list order, all with the same `value` but each with its own argument. A
// target that cannot be resolved is logged and skipped, and the rest still run.
void EntryPoints::Invoke(const std::vector<EventTarget>& targets, Component& sender, float value) {
  // Copy: a call may change the list it came from (a content field of the sender).
  std::vector<EventTarget> calls = targets;
  const World& world = sender.world();
  for (const EventTarget& t : calls) {
    FoundEntryPoint found;
    if (!Find(world, t.entry, found)) {
      LogWarningOnce("entry:" + t.entry, "UI event: unknown entry point \"" + t.entry + "\"");
      continue;
    }
    // Looked up just before its own call, so a target that an earlier call in this loop destroyed
    // is noticed here.
    SceneObject* object = t.target.get();
    if (object == nullptr || object->destroyed()) {
      LogWarning("UI event: the target of \"" + t.entry + "\" is gone");
      continue;
    }
    Component* component = FindComponentOfType(*object, found.type);
    if (component == nullptr) {
      LogWarning("UI event: object \"" + object->name() + "\" has no " +
                 t.entry.substr(0, t.entry.rfind('.')) + " for \"" + t.entry + "\"");
      continue;
    }
    EntryArgs args;
    args.sender = &sender;
    args.argument = t.argument;
    args.value = value;
    found.entry->call(*component, args);
  }
}

// Returns the first problem as text, or an empty string when each target can be called. Lookup
// goes through the same Find and FindComponentOfType as Invoke, so both agree on what resolves.
// With field "onClick" and a bad second entry the text begins "onClick: [1] entry: ".
std::string CheckEventTargets(const World& world, const std::vector<EventTarget>& targets,
                              std::string_view fieldName) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const EventTarget& t = targets[i];
    std::string place = std::string(fieldName) + ": [" + std::to_string(i) + "] ";
    if (t.entry.empty()) return place + "entry: expected \"ComponentType.EntryName\"";
    FoundEntryPoint found;
    if (!EntryPoints::Find(world, t.entry, found))
      return place + "entry: unknown entry point \"" + t.entry + "\"";
    const EntryPointDesc* entry = found.entry;
    SceneObject* target = t.target.get();
    if (target == nullptr) return place + "target: no target object for \"" + t.entry + "\"";
    if (FindComponentOfType(*target, found.type) == nullptr)
      return place + "target: object \"" + target->name() + "\" has no " +
             t.entry.substr(0, t.entry.rfind('.')) + " for \"" + t.entry + "\"";
    bool ok = true;
    // Uses the parsers behind EntryArgs, so an argument accepted here does not turn into the
    // fallback when the entry reads it as its declared kind. The parsed value itself is thrown
    // away.
    switch (entry->argKind) {
      case EntryArgKind::None:
        // An argument given to an entry that takes none is reported, not ignored.
        ok = t.argument.empty();
        break;
      case EntryArgKind::String:
        break;
      case EntryArgKind::Int: {
        int v;
        ok = ParseInt(t.argument, v);
        break;
      }
      case EntryArgKind::Float: {
        float v;
        ok = ParseFloat(t.argument, v);
        break;
      }
      case EntryArgKind::Bool: {
        bool v;
        ok = ParseBool(t.argument, v);
        break;
      }
    }
    if (!ok)
      return place + "argument: \"" + t.entry + "\" takes " + EntryArgKindName(entry->argKind) +
             ", got \"" + t.argument + "\"";
  }
  return {};
}

}  // namespace tinwing
