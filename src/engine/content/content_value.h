// Field values read from content, checked against the reflected field table, and written into
// live objects later. Reading happens on the loader thread and touches no engine state; writing
// happens on the main thread once the objects that references point at exist.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_json.h"
#include "platform/asset.h"
#include "platform/reflect.h"

namespace tinwing::content {

struct LoadedField;

// One value as read from content, already checked against its ValueDesc.
struct LoadedValue {
  const ValueDesc* desc = nullptr;
  Place place;          // where it was written, for errors found when it is applied
  bool isNull = false;  // null reference or asset: the field is left empty
  bool boolValue = false;
  int intValue = 0;                 // Int, Enum
  float numbers[4] = {0, 0, 0, 0};  // Float (first), vectors, colours
  std::string text;         // String; the id of {"ref"}; the name of {"template"}; asset path
  bool isTemplate = false;  // a reference written as {"template": name}
  int objectIndex = -1;     // {"ref"}: index of the object in its file, once resolved
  std::shared_ptr<Asset> asset;
  std::vector<LoadedValue> items;   // Array
  std::vector<LoadedField> fields;  // Record
};

struct LoadedField {
  const FieldDesc* field = nullptr;
  LoadedValue value;
};

// What reading values needs from the file being read.
class ValueSource {
 public:
  virtual ~ValueSource() = default;
  virtual const std::string& file() const = 0;
  // A {"template": name} was read at `place` (the name is already checked to be a safe path).
  virtual void UseTemplate(const std::string& name, const Place& place) = 0;
  // Loads the asset at `path` for a field of `desc`; fails naming the place when it cannot.
  virtual std::shared_ptr<Asset> UseAsset(const ValueDesc& desc, const std::string& path,
                                          const Place& place) = 0;
  // Whether {"ref": id} can be used in this file (resources have no objects to point at).
  virtual bool AllowsObjectRefs() const = 0;
};

// The field called `name` of `type` or of one of its described bases; nullptr when none.
const FieldDesc* FindFieldIn(const TypeDesc& type, const std::string& name);
// Every field of `type`, base fields first.
std::vector<const FieldDesc*> AllFieldsOf(const TypeDesc& type);

// Reads one value; fails with the file, `place` and the expected form.
LoadedValue ReadValue(const Json& json, const ValueDesc& desc, const Place& place,
                      ValueSource& source);
// Reads a JSON object of fields by name. Unknown names fail (typos should not pass silently).
std::vector<LoadedField> ReadFields(const Json& json, const TypeDesc& type, const Place& place,
                                    ValueSource& source);

// Calls `visit` on every reference value ({"ref"} and {"template"}) inside `fields`.
void ForEachReference(std::vector<LoadedField>& fields,
                      const std::function<void(LoadedValue&)>& visit);
void ForEachReference(const std::vector<LoadedField>& fields,
                      const std::function<void(const LoadedValue&)>& visit);

// Gives the target of a reference value: an object, a placement or a component, as its kind
// asks. nullptr leaves the reference empty.
using ReferenceResolver = std::function<Handled*(const LoadedValue&)>;

// Writes values into `owner` (an object of the type the fields were read for).
void ApplyFields(const std::vector<LoadedField>& fields, void* owner,
                 const ReferenceResolver& resolve);
void ApplyValue(const LoadedValue& value, void* destination, const ReferenceResolver& resolve);

// "number", "Vec3", "array of ObjectRef", ... for --list-types and messages.
std::string KindName(const ValueDesc& desc);

}  // namespace tinwing::content
