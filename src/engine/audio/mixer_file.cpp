/*
 * Checks a JSON mixer description piece by piece and builds the mixer from it as it goes. Groups
 * are added first, because parameters, snapshot levels and the default group refer to them by
 * name; the start snapshot is set after the snapshots exist. Small helpers look a member up, test
 * its kind and word the message, while the mixer's own calls report problems that the reader
 * prefixes with the place in the file. The first problem ends the reading, and the mixer then
 * keeps what was already added.
 */
#include "engine/audio/mixer_file.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace tinwing {

namespace {

// Object members keep the file's order (snapshot levels are listed as written).
using Value = nlohmann::ordered_json;
using Kind = nlohmann::json::value_t;

const char* KindName(const Value& v) {
  switch (v.type()) {
    case Kind::null:
      return "null";
    case Kind::boolean:
      return "a boolean";
    case Kind::string:
      return "a string";
    case Kind::array:
      return "an array";
    case Kind::object:
      return "an object";
    case Kind::number_integer:
    case Kind::number_unsigned:
    case Kind::number_float:
      return "a number";
    default:
      return "something else";
  }
}

// number_float stands for a number of any sort here. The parser stores 0 and -12 as integer kinds
// and only -12.5 as a float, so comparing types directly would refuse whole-number levels.
bool IsKind(const Value& v, Kind kind) {
  if (kind == Kind::number_float) return v.is_number();
  return v.type() == kind;
}

// The pointer refers into the parsed document, so it is good only while `root` lives unchanged.
const Value* Find(const Value& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Takes the result of Find as it is: a null `v` means the member is missing. A number as the
// second group's name gives "/groups/1/name: expected a name (got a number)". Once this returns
// true, the caller may dereference `v`.
bool Expect(const Value* v, Kind kind, const char* what, const std::string& where,
            std::string& error) {
  if (v && IsKind(*v, kind)) return true;
  error = where + ": expected " + what +
          (v ? std::string(" (got ") + KindName(*v) + ")" : std::string(" (missing)"));
  return false;
}

// An absent member is fine and leaves `out` as the caller set it, which is how defaults work. An
// explicit null is not absent: it fails as the wrong kind.
bool OptionalString(const Value& obj, const char* key, const std::string& where, std::string& out,
                    std::string& error) {
  const Value* v = Find(obj, key);
  if (!v) return true;
  if (!Expect(v, Kind::string, "a string", where + "/" + key, error)) return false;
  out = v->get<std::string>();
  return true;
}

bool OptionalNumber(const Value& obj, const char* key, const std::string& where, float& out,
                    std::string& error, const char* what = "a level in decibels") {
  const Value* v = Find(obj, key);
  if (!v) return true;
  if (!Expect(v, Kind::number_float, what, where + "/" + key, error)) return false;
  out = v->get<float>();
  return true;
}

}  // namespace

bool ReadMixerFile(std::string_view text, AudioMixer& mixer, std::string& error) {
  Value root;
  try {
    // Only the parse needs the try: the conversions further down run after Expect has confirmed
    // the kind, so they do not throw for a wrong type.
    root = Value::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, and numbers too large for a double (out_of_range), which the parser
    // throws as another exception type.
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!Expect(&root, Kind::object, "an object", "/", error)) return false;

  const Value* groups = Find(root, "groups");
  if (!Expect(groups, Kind::array, "an array of groups", "/groups", error)) return false;
  if (groups->empty()) {
    error = "/groups: expected at least one group";
    return false;
  }
  for (std::size_t i = 0; i < groups->size(); ++i) {
    const Value& g = (*groups)[i];
    std::string where = "/groups/" + std::to_string(i);
    if (!Expect(&g, Kind::object, "an object", where, error)) return false;
    if (!Expect(Find(g, "name"), Kind::string, "a name", where + "/name", error)) return false;
    std::string parent;
    float level = 0;
    if (!OptionalString(g, "parent", where, parent, error) ||
        !OptionalNumber(g, "level", where, level, error))
      return false;
    std::string problem;
    // Groups go in by file order, and one without a "parent" passes an empty string. The name can
    // be dereferenced because it was checked above.
    if (!mixer.AddGroup(Find(g, "name")->get<std::string>(), parent, level, problem)) {
      error = where + ": " + problem;
      return false;
    }
  }

  if (const Value* params = Find(root, "parameters")) {
    if (!Expect(params, Kind::array, "an array of levels", "/parameters", error)) return false;
    for (std::size_t i = 0; i < params->size(); ++i) {
      const Value& p = (*params)[i];
      std::string where = "/parameters/" + std::to_string(i);
      if (!Expect(&p, Kind::object, "an object", where, error)) return false;
      if (!Expect(Find(p, "name"), Kind::string, "a name", where + "/name", error)) return false;
      if (!Expect(Find(p, "group"), Kind::string, "a group name", where + "/group", error))
        return false;
      float value = 0;
      if (!OptionalNumber(p, "value", where, value, error)) return false;
      std::string problem;
      if (!mixer.AddParameter(Find(p, "name")->get<std::string>(),
                              Find(p, "group")->get<std::string>(), value, problem)) {
        error = where + ": " + problem;
        return false;
      }
    }
  }

  if (const Value* snaps = Find(root, "snapshots")) {
    if (!Expect(snaps, Kind::array, "an array of snapshots", "/snapshots", error)) return false;
    for (std::size_t i = 0; i < snaps->size(); ++i) {
      const Value& s = (*snaps)[i];
      std::string where = "/snapshots/" + std::to_string(i);
      if (!Expect(&s, Kind::object, "an object", where, error)) return false;
      if (!Expect(Find(s, "name"), Kind::string, "a name", where + "/name", error)) return false;
      // Stays empty when the snapshot has no "levels", and the snapshot is still added.
      std::vector<std::pair<std::string, float>> levels;
      if (const Value* lv = Find(s, "levels")) {
        if (!Expect(lv, Kind::object, "an object of group levels", where + "/levels", error))
          return false;
        for (const auto& [group, db] : lv->items()) {
          if (!Expect(&db, Kind::number_float, "a level in decibels", where + "/levels/" + group,
                      error))
            return false;
          levels.emplace_back(group, db.get<float>());
        }
      }
      std::string problem;
      if (!mixer.AddSnapshot(Find(s, "name")->get<std::string>(), levels, problem)) {
        error = where + ": " + problem;
        return false;
      }
    }
  }

  std::string start;
  if (!OptionalString(root, "startSnapshot", "", start, error)) return false;
  // An empty name counts as none given, so the mixer's own choice of start snapshot is left alone.
  if (!start.empty()) {
    std::string problem;
    if (!mixer.SetStartSnapshot(start, problem)) {
      error = "/startSnapshot: " + problem;
      return false;
    }
  }
  std::string defaultGroup;
  if (!OptionalString(root, "defaultGroup", "", defaultGroup, error)) return false;
  // Looked up here because the name is merely stored below, where a misspelt group would go
  // unnoticed. Leaving it out, or empty, is allowed.
  if (!defaultGroup.empty() && mixer.FindGroup(defaultGroup) < 0) {
    error = "/defaultGroup: unknown group \"" + defaultGroup + "\"";
    return false;
  }
  mixer.defaultGroup = defaultGroup;
  float pointMinDistance = 1;
  // An absent distance keeps the 1 set above. The last argument replaces the default wording about
  // decibels in the message.
  if (!OptionalNumber(root, "pointMinDistance", "", pointMinDistance, error, "a distance"))
    return false;
  // Written as a negated comparison so that NaN would be refused along with 0 and negative
  // distances. The finite test catches a value such as 1e39, which fits the parser's double but is
  // too large for a float.
  if (!(pointMinDistance > 0) || !std::isfinite(pointMinDistance)) {
    error = "/pointMinDistance: expected a distance above 0";
    return false;
  }
  mixer.pointMinDistance = pointMinDistance;
  return true;
}

}  // namespace tinwing
