#include "engine/audio/mixer_file.h"

#include "engine/audio/mini_json.h"

namespace tinwing {

namespace {

using minijson::Value;

bool Expect(const Value* v, Value::Kind kind, const char* what, const std::string& where, std::string& error) {
  if (v && v->kind == kind) return true;
  error = where + ": expected " + what + (v ? std::string(" (got ") + v->KindName() + ")" : std::string(" (missing)"));
  return false;
}

bool OptionalString(const Value& obj, const char* key, const std::string& where, std::string& out, std::string& error) {
  const Value* v = obj.Find(key);
  if (!v) return true;
  if (!Expect(v, Value::Kind::String, "a string", where + "/" + key, error)) return false;
  out = v->text;
  return true;
}

bool OptionalNumber(const Value& obj, const char* key, const std::string& where, float& out, std::string& error) {
  const Value* v = obj.Find(key);
  if (!v) return true;
  if (!Expect(v, Value::Kind::Number, "a level in decibels", where + "/" + key, error)) return false;
  out = static_cast<float>(v->number);
  return true;
}

}  // namespace

bool ReadMixerFile(std::string_view text, AudioMixer& mixer, std::string& error) {
  Value root;
  std::string syntax;
  if (!minijson::Parse(text, root, syntax)) {
    error = "not valid JSON: " + syntax;
    return false;
  }
  if (!Expect(&root, Value::Kind::Object, "an object", "/", error)) return false;

  const Value* groups = root.Find("groups");
  if (!Expect(groups, Value::Kind::Array, "an array of groups", "/groups", error)) return false;
  if (groups->items.empty()) { error = "/groups: expected at least one group"; return false; }
  for (std::size_t i = 0; i < groups->items.size(); ++i) {
    const Value& g = groups->items[i];
    std::string where = "/groups/" + std::to_string(i);
    if (!Expect(&g, Value::Kind::Object, "an object", where, error)) return false;
    if (!Expect(g.Find("name"), Value::Kind::String, "a name", where + "/name", error)) return false;
    std::string parent;
    float level = 0;
    if (!OptionalString(g, "parent", where, parent, error) || !OptionalNumber(g, "level", where, level, error)) return false;
    std::string problem;
    if (!mixer.AddGroup(g.Find("name")->text, parent, level, problem)) { error = where + ": " + problem; return false; }
  }

  if (const Value* params = root.Find("parameters")) {
    if (!Expect(params, Value::Kind::Array, "an array of levels", "/parameters", error)) return false;
    for (std::size_t i = 0; i < params->items.size(); ++i) {
      const Value& p = params->items[i];
      std::string where = "/parameters/" + std::to_string(i);
      if (!Expect(&p, Value::Kind::Object, "an object", where, error)) return false;
      if (!Expect(p.Find("name"), Value::Kind::String, "a name", where + "/name", error)) return false;
      if (!Expect(p.Find("group"), Value::Kind::String, "a group name", where + "/group", error)) return false;
      float value = 0;
      if (!OptionalNumber(p, "value", where, value, error)) return false;
      std::string problem;
      if (!mixer.AddParameter(p.Find("name")->text, p.Find("group")->text, value, problem)) {
        error = where + ": " + problem;
        return false;
      }
    }
  }

  if (const Value* snaps = root.Find("snapshots")) {
    if (!Expect(snaps, Value::Kind::Array, "an array of snapshots", "/snapshots", error)) return false;
    for (std::size_t i = 0; i < snaps->items.size(); ++i) {
      const Value& s = snaps->items[i];
      std::string where = "/snapshots/" + std::to_string(i);
      if (!Expect(&s, Value::Kind::Object, "an object", where, error)) return false;
      if (!Expect(s.Find("name"), Value::Kind::String, "a name", where + "/name", error)) return false;
      std::vector<std::pair<std::string, float>> levels;
      if (const Value* lv = s.Find("levels")) {
        if (!Expect(lv, Value::Kind::Object, "an object of group levels", where + "/levels", error)) return false;
        for (const auto& [group, db] : lv->members) {
          if (!Expect(&db, Value::Kind::Number, "a level in decibels", where + "/levels/" + group, error)) return false;
          levels.emplace_back(group, static_cast<float>(db.number));
        }
      }
      std::string problem;
      if (!mixer.AddSnapshot(s.Find("name")->text, levels, problem)) { error = where + ": " + problem; return false; }
    }
  }

  std::string start;
  if (!OptionalString(root, "startSnapshot", "", start, error)) return false;
  if (!start.empty()) {
    std::string problem;
    if (!mixer.SetStartSnapshot(start, problem)) { error = "/startSnapshot: " + problem; return false; }
  }
  std::string defaultGroup;
  if (!OptionalString(root, "defaultGroup", "", defaultGroup, error)) return false;
  if (!defaultGroup.empty() && mixer.FindGroup(defaultGroup) < 0) {
    error = "/defaultGroup: unknown group \"" + defaultGroup + "\"";
    return false;
  }
  mixer.defaultGroup = defaultGroup;
  return true;
}

}  // namespace tinwing
