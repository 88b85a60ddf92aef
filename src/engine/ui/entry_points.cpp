// The process-wide table of named entry points and the calls content wires to them.
#include "platform/entry_points.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/log.h"
#include "platform/object.h"

namespace tinwing {

namespace {

struct Table {
  std::mutex mutex;  // registration may race with a scene check on a loader thread
  std::map<std::string, EntryPoint, std::less<>> entries;
};

Table& TheTable() {
  static Table table;
  return table;
}

bool ParseInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseBool(std::string_view s, bool& out) {
  if (s == "true" || s == "1") return out = true, true;
  if (s == "false" || s == "0") return out = false, true;
  return false;
}

const char* KindName(EntryArgKind k) {
  switch (k) {
    case EntryArgKind::None:
      return "no argument";
    case EntryArgKind::String:
      return "a text";
    case EntryArgKind::Int:
      return "an integer";
    case EntryArgKind::Float:
      return "a number";
    case EntryArgKind::Bool:
      return "true or false";
  }
  return "?";
}

// Whether component type `t` is `name` or derives from a described type of that name.
bool IsOfType(const TypeDesc* t, std::string_view name) {
  for (; t != nullptr; t = t->base)
    if (t->name == name) return true;
  return false;
}

Component* FindComponentOfType(const SceneObject& object, std::string_view typeName) {
  for (const auto& c : object.components())
    if (!c->IsDestroyed() && IsOfType(&c->type(), typeName)) return c.get();
  return nullptr;
}

}  // namespace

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

void EntryPoints::Register(std::string_view componentType, std::string_view name,
                           EntryArgKind argKind,
                           std::function<void(Component&, const EntryArgs&)> call) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::string key = std::string(componentType) + "." + std::string(name);
  table.entries[key] =
      EntryPoint{std::string(componentType), std::string(name), argKind, std::move(call)};
}

const EntryPoint* EntryPoints::Find(std::string_view qualified) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.entries.find(qualified);
  // std::map nodes are stable, so the pointer outlives the lock (entries are never erased).
  return it == table.entries.end() ? nullptr : &it->second;
}

void EntryPoints::Invoke(const std::vector<EventTarget>& targets, Component* sender, float value) {
  // Copy: a call may change the list it came from (a content field of the sender).
  std::vector<EventTarget> calls = targets;
  for (const EventTarget& t : calls) {
    const EntryPoint* entry = Find(t.entry);
    if (entry == nullptr || !entry->call) {
      LogWarningOnce("entry:" + t.entry, "UI event: unknown entry point \"" + t.entry + "\"");
      continue;
    }
    SceneObject* object = t.target.get();
    if (object == nullptr || object->IsDestroyed()) {
      LogWarning("UI event: the target of \"" + t.entry + "\" is gone");
      continue;
    }
    Component* found = FindComponentOfType(*object, entry->componentType);
    if (found == nullptr) {
      LogWarning("UI event: object \"" + object->name() + "\" has no " + entry->componentType +
                 " for \"" + t.entry + "\"");
      continue;
    }
    EntryArgs args;
    args.sender = sender;
    args.argument = t.argument;
    args.value = value;
    entry->call(*found, args);
  }
}

std::string CheckEventTargets(const std::vector<EventTarget>& targets, std::string_view fieldName) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const EventTarget& t = targets[i];
    std::string place = std::string(fieldName) + ": [" + std::to_string(i) + "] ";
    if (t.entry.empty()) return place + "entry: expected \"ComponentType.EntryName\"";
    const EntryPoint* entry = EntryPoints::Find(t.entry);
    if (entry == nullptr) return place + "entry: unknown entry point \"" + t.entry + "\"";
    SceneObject* target = t.target.get();
    if (target == nullptr) return place + "target: no target object for \"" + t.entry + "\"";
    if (FindComponentOfType(*target, entry->componentType) == nullptr)
      return place + "target: object \"" + target->name() + "\" has no " + entry->componentType +
             " for \"" + t.entry + "\"";
    bool ok = true;
    switch (entry->argKind) {
      case EntryArgKind::None:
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
      return place + "argument: \"" + t.entry + "\" takes " + KindName(entry->argKind) +
             ", got \"" + t.argument + "\"";
  }
  return {};
}

}  // namespace tinwing
