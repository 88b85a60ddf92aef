/*
 * Turns JSON into trees of checked LoadedValue and later writes those trees into live objects
 * through untyped pointers. ReadFields looks each JSON key up in the reflected table and hands its
 * value to ReadValue, which recurses through arrays and records and reports template and asset
 * uses to the ValueSource. Between reading and writing, ForEachReference lets a caller inspect or
 * fill in the references in a tree. ApplyFields and ApplyValue then walk the same tree, relying on
 * the forms checked during reading. Values point at their descriptors instead of copying them, so
 * the type tables must outlive the trees.
 */
#include "engine/content/content_value.h"

#include <cmath>
#include <limits>

#include "platform/log.h"

namespace tinwing::content {

// The search runs from the derived type towards its bases, so when both declare a field of one
// name, the derived one is found. The result points into the type table.
const FieldDesc* FindFieldIn(const TypeDesc& type, const std::string& name) {
  for (const TypeDesc* t = &type; t != nullptr; t = t->base)
    for (const FieldDesc& f : t->fields)
      if (f.name == name) return &f;
  return nullptr;
}

std::vector<const FieldDesc*> AllFieldsOf(const TypeDesc& type) {
  // The base links lead from derived to base, so the chain is collected first and then walked
  // backwards. With C extending B extending A, the chain is C, B, A and the fields come out in the
  // order A, B, C. A name declared at two levels appears twice here, while FindFieldIn gives only
  // the derived one.
  std::vector<const TypeDesc*> chain;
  for (const TypeDesc* t = &type; t != nullptr; t = t->base) chain.push_back(t);
  std::vector<const FieldDesc*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldDesc& f : (*it)->fields) out.push_back(&f);
  return out;
}

std::string KindName(const ValueDesc& desc) {
  switch (desc.kind) {
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::String:
      return "string";
    case ValueKind::Vec2:
      return "Vec2 [x,y]";
    case ValueKind::Vec3:
      return "Vec3 [x,y,z]";
    case ValueKind::Vec4:
      return "Vec4 [x,y,z,w]";
    case ValueKind::Color:
      return "Color [r,g,b,a]";
    case ValueKind::Enum: {
      std::string out = std::string("enum ") + desc.typeName;
      // An enum with no listed names shows just its type name, without empty brackets.
      if (desc.enumCount > 0) {
        out += " (";
        for (std::size_t i = 0; i < desc.enumCount; ++i) {
          if (i) out += ", ";
          out += desc.enumNames[i];
        }
        out += ")";
      }
      return out;
    }
    case ValueKind::ObjectRef:
      return "object ref {\"ref\"} or {\"template\"}";
    case ValueKind::TransformRef:
      return "placement ref {\"ref\"}";
    case ValueKind::ComponentRef:
      return std::string("component ref to ") + desc.typeName + " {\"ref\"} or {\"template\"}";
    case ValueKind::Asset:
      return std::string("asset ") + desc.typeName + " {\"asset\"}";
    case ValueKind::Array:
      // Nested arrays recurse, so an array of float arrays reads "array of array of float".
      return "array of " + KindName(*desc.element);
    case ValueKind::Record:
      return std::string("record ") + desc.typeName;
  }
  return "?";
}

namespace {

// Does not return: Fail throws. Callers rely on this and go on to use the value right after the
// check, with no return of their own.
[[noreturn]] void Expected(ValueSource& source, const Place& place, const std::string& what,
                           const Json& got) {
  Fail(source.file(), place, "expected " + what + " (got " + DescribeJson(got) + ")");
}

float ReadFloat(const Json& json, const Place& place, ValueSource& source, const char* what) {
  if (!json.is_number()) Expected(source, place, what, json);
  // Read as a double first, because converting an out-of-range double to float is undefined. For
  // instance, 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, and fails
  // below.
  double d = json.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    Fail(source.file(), place, "number out of range for a float: " + json.dump());
  return static_cast<float>(d);
}

// Returns false, leaving `out` untouched, when the number is not whole or does not fit, so that
// each caller can word its own message.
bool ReadInt(const Json& json, int& out) {
  if (json.is_number_integer()) {
    // Large unsigned values need their own branch: read as int64_t, 18446744073709551615 would
    // wrap to -1 and pass the range check.
    if (json.is_number_unsigned()) {
      auto u = json.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(u);
      return true;
    }
    auto i = json.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (json.is_number_float()) {
    double d = json.get<double>();
    // Accepts 3.0 as 3 and refuses 3.5. The range is tested before the cast, which is undefined
    // for a double that does not fit an int; infinity fails there too, and NaN fails the
    // comparison with its own floor.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

// Fills v.numbers from an array of minCount to maxCount numbers. maxCount must not exceed 4, the
// size of v.numbers, and v.place must already be set because errors are reported against it.
// Elements missing from a shorter array keep what v.numbers held before.
void ReadNumbers(const Json& json, std::size_t minCount, std::size_t maxCount, LoadedValue& v,
                 ValueSource& source, const std::string& what) {
  if (!json.is_array() || json.size() < minCount || json.size() > maxCount)
    Expected(source, v.place, what, json);
  for (std::size_t i = 0; i < json.size(); ++i)
    v.numbers[i] = ReadFloat(json[i], v.place / i, source, "a number");
}

// {"key": "text"} with exactly one member; returns the text or nullptr when `json` has another
// form.
const Json* SingleKey(const Json& json, const char* key) {
  // The size test makes {"ref": "a", "x": 1} fail as a wrong form instead of silently dropping
  // "x". The member's own type is left for the caller to check.
  if (!json.is_object() || json.size() != 1) return nullptr;
  auto it = json.find(key);
  return it == json.end() ? nullptr : &*it;
}

// Accepts null, {"ref"} and, where allowed, {"template"}. An id is only checked for its form here;
// finding the object it names comes later, and objectIndex stays -1 until then.
void ReadReference(const Json& json, LoadedValue& v, ValueSource& source, bool templatesAllowed) {
  if (json.is_null()) {
    v.isNull = true;
    return;
  }
  const char* form =
      templatesAllowed ? "{\"ref\": id}, {\"template\": name} or null" : "{\"ref\": id} or null";
  if (const Json* id = SingleKey(json, "ref")) {
    if (!id->is_string() || id->get<std::string>().empty())
      Fail(source.file(), v.place / "ref", "expected an object id (a non-empty string)");
    if (!source.AllowsObjectRefs())
      Fail(source.file(), v.place, "this file has no objects to refer to with {\"ref\"}");
    v.text = id->get<std::string>();
    return;
  }
  // With templates not allowed, the lookup is skipped and a {"template"} object falls through to
  // the final error, whose text then leaves that form out.
  if (const Json* name = templatesAllowed ? SingleKey(json, "template") : nullptr) {
    Place p = v.place / "template";
    if (!name->is_string()) Fail(source.file(), p, "expected a template name (a string)");
    v.text = name->get<std::string>();
    // Must come before UseTemplate, whose contract is that it receives a path already checked.
    if (!IsSafeRelativePath(v.text))
      Fail(source.file(), p,
           "template name \"" + EchoText(v.text) + "\" must be a relative path inside templates/");
    // `text` holds either an id or a template name, and this flag is what tells them apart.
    v.isTemplate = true;
    source.UseTemplate(v.text, v.place);
    return;
  }
  Expected(source, v.place, form, json);
}

}  // namespace

LoadedValue ReadValue(const Json& json, const ValueDesc& desc, const Place& place,
                      ValueSource& source) {
  LoadedValue v;
  v.desc = &desc;
  v.place = place;
  switch (desc.kind) {
    case ValueKind::Bool:
      if (!json.is_boolean()) Expected(source, place, "true or false", json);
      v.boolValue = json.get<bool>();
      break;
    case ValueKind::Int:
      if (!ReadInt(json, v.intValue)) Expected(source, place, "a whole number (32-bit)", json);
      break;
    case ValueKind::Float:
      v.numbers[0] = ReadFloat(json, place, source, "a number");
      break;
    case ValueKind::String:
      if (!json.is_string()) Expected(source, place, "a string", json);
      v.text = json.get<std::string>();
      break;
    case ValueKind::Vec2:
      ReadNumbers(json, 2, 2, v, source, "[x, y]");
      break;
    case ValueKind::Vec3:
      ReadNumbers(json, 3, 3, v, source, "[x, y, z]");
      break;
    case ValueKind::Vec4:
      ReadNumbers(json, 4, 4, v, source, "[x, y, z, w]");
      break;
    case ValueKind::Color:
      // Alpha is set before the read so that a three-number colour stays opaque: [1, 0, 0] becomes
      // 1, 0, 0, 1, while a fourth number replaces the default.
      v.numbers[3] = 1;
      ReadNumbers(json, 3, 4, v, source, "a colour [r, g, b] or [r, g, b, a]");
      break;
    case ValueKind::Enum: {
      if (json.is_string()) {
        std::string name = json.get<std::string>();
        for (std::size_t i = 0; i < desc.enumCount; ++i)
          if (name == desc.enumNames[i]) {
            // A name is stored as its position in enumNames, so the third name gives 2. The names
            // must therefore be listed in the order of the enumerator values, starting from 0.
            v.intValue = static_cast<int>(i);
            return v;
          }
        std::string names;
        for (std::size_t i = 0; i < desc.enumCount; ++i)
          names += (i ? ", " : "") + std::string(desc.enumNames[i]);
        Fail(source.file(), place,
             "expected a value of " + std::string(desc.typeName) + " (" + names +
                 ") or its number (got \"" + EchoText(name) + "\")");
      }
      if (!ReadInt(json, v.intValue))
        Expected(source, place, std::string("a value of ") + desc.typeName + " by name or number",
                 json);
      break;
    }
    case ValueKind::ObjectRef:
      ReadReference(json, v, source, true);
      break;
    case ValueKind::TransformRef:
      ReadReference(json, v, source, false);
      break;
    case ValueKind::ComponentRef:
      ReadReference(json, v, source, true);
      break;
    case ValueKind::Asset: {
      // A null asset never reaches UseAsset, so nothing is loaded for it.
      if (json.is_null()) {
        v.isNull = true;
        break;
      }
      const Json* path = SingleKey(json, "asset");
      if (path == nullptr)
        Expected(source, place, "{\"asset\": \"path/under/content\"} or null", json);
      Place p = place / "asset";
      if (!path->is_string()) Fail(source.file(), p, "expected an asset path (a string)");
      v.text = path->get<std::string>();
      if (!IsSafeRelativePath(v.text))
        Fail(source.file(), p,
             "asset path \"" + EchoText(v.text) +
                 "\" must be a relative path inside the content directory");
      // Called only after the path check above. It gets the place of the whole value, not of its
      // "asset" member.
      v.asset = source.UseAsset(desc, v.text, place);
      break;
    }
    case ValueKind::Array:
      if (!json.is_array()) Expected(source, place, "an array", json);
      v.items.reserve(json.size());
      // Each element's place adds its index, so an error in the third element points at index 2.
      for (std::size_t i = 0; i < json.size(); ++i)
        v.items.push_back(ReadValue(json[i], *desc.element, place / i, source));
      break;
    case ValueKind::Record:
      if (!json.is_object())
        Expected(source, place, std::string("an object of ") + desc.typeName + " fields", json);
      v.fields = ReadFields(json, *desc.record, place, source);
      break;
  }
  return v;
}

// Only keys present in the JSON produce entries, so fields left out of the content are not touched
// when the result is applied. The first bad field throws and no partial list is returned.
std::vector<LoadedField> ReadFields(const Json& json, const TypeDesc& type, const Place& place,
                                    ValueSource& source) {
  if (!json.is_object()) Expected(source, place, "an object of fields by name", json);
  std::vector<LoadedField> out;
  out.reserve(json.size());
  for (auto it = json.begin(); it != json.end(); ++it) {
    Place p = place / it.key();
    const FieldDesc* field = FindFieldIn(type, it.key());
    if (field == nullptr)
      Fail(source.file(), p, "unknown field \"" + EchoText(it.key()) + "\" of " + type.name);
    out.push_back({field, ReadValue(it.value(), *field->value, p, source)});
  }
  return out;
}

namespace {
// Value is deduced as const or non-const, so one walk serves both ForEachReference overloads. Null
// references are skipped, and visitors need not test isNull.
template <class Value, class Visit>
void VisitValue(Value& v, const Visit& visit) {
  switch (v.desc->kind) {
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
      if (!v.isNull) visit(v);
      break;
    case ValueKind::Array:
      for (auto& item : v.items) VisitValue(item, visit);
      break;
    case ValueKind::Record:
      for (auto& f : v.fields) VisitValue(f.value, visit);
      break;
    default:
      break;
  }
}
}  // namespace

// The visitor gets the stored values themselves and can write results such as objectIndex back
// into the tree.
void ForEachReference(std::vector<LoadedField>& fields,
                      const std::function<void(LoadedValue&)>& visit) {
  for (auto& f : fields) VisitValue(f.value, visit);
}

void ForEachReference(const std::vector<LoadedField>& fields,
                      const std::function<void(const LoadedValue&)>& visit) {
  for (const auto& f : fields) VisitValue(f.value, visit);
}

// `dst` must point at a live object of the C++ type that the descriptor's kind stands for, since
// the casts below cannot check it.
void ApplyValue(const LoadedValue& v, void* dst, const ReferenceResolver& resolve) {
  const ValueDesc& d = *v.desc;
  const float* n = v.numbers;
  switch (d.kind) {
    case ValueKind::Bool:
      *static_cast<bool*>(dst) = v.boolValue;
      break;
    case ValueKind::Int:
    // Enum fields are written through an int pointer, so a reflected enum needs an int-sized
    // representation.
    case ValueKind::Enum:
      *static_cast<int*>(dst) = v.intValue;
      break;
    case ValueKind::Float:
      *static_cast<float*>(dst) = n[0];
      break;
    case ValueKind::String:
      *static_cast<std::string*>(dst) = v.text;
      break;
    case ValueKind::Vec2:
      *static_cast<Vec2*>(dst) = Vec2(n[0], n[1]);
      break;
    case ValueKind::Vec3:
      *static_cast<Vec3*>(dst) = Vec3(n[0], n[1], n[2]);
      break;
    case ValueKind::Vec4:
      *static_cast<Vec4*>(dst) = Vec4(n[0], n[1], n[2], n[3]);
      break;
    case ValueKind::Color:
      *static_cast<Color*>(dst) = Color(n[0], n[1], n[2], n[3]);
      break;
    // A null reference never calls the resolver; it overwrites the field with an empty reference,
    // replacing any default the object was built with.
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
      // Every Ref<T> is a RefBase with no members of its own, so the base part is the whole value.
      *static_cast<RefBase*>(dst) = RefBase(v.isNull ? nullptr : resolve(v));
      break;
    case ValueKind::Asset:
      // An asset of the wrong type is only known here, when the typed setter refuses it. It is
      // logged and the remaining fields are still applied.
      if (!d.setAsset(dst, v.isNull ? nullptr : v.asset))
        LogError("content: asset \"" + EchoText(v.text) + "\" at " + EchoText(v.place.Pointer()) +
                 " is not a " + d.typeName + "; field left empty");
      break;
    case ValueKind::Array:
      // Resizing comes before any arrayAt call, because growing the array may move its elements.
      // It also sets the final length, so an empty JSON array clears a default list.
      d.arrayResize(dst, v.items.size());
      for (std::size_t i = 0; i < v.items.size(); ++i)
        ApplyValue(v.items[i], d.arrayAt(dst, i), resolve);
      break;
    case ValueKind::Record:
      // A record is its own owner: its fields are located relative to `dst`, not to the enclosing
      // object.
      ApplyFields(v.fields, dst, resolve);
      break;
  }
}

// `access` turns the owner's address into the field's address, so `owner` must have the type whose
// table was used for reading.
void ApplyFields(const std::vector<LoadedField>& fields, void* owner,
                 const ReferenceResolver& resolve) {
  for (const LoadedField& f : fields) ApplyValue(f.value, f.field->access(owner), resolve);
}

}  // namespace tinwing::content
