// The text of `tinwing --list-types`: everything content files can name, with the form each
// field takes. Built from the same registry the loader reads, so it cannot drift from it.
#include <set>
#include <sstream>
#include <utility>

#include "engine/content/content_value.h"
#include "engine/content/list_types.h"

namespace tinwing {

namespace {

// Record types by name, then identity: two records of one name (from two modules) both show.
using Records = std::set<std::pair<std::string, const TypeDesc*>>;

void CollectRecords(const ValueDesc& v, Records& records);

void CollectRecordsOf(const TypeDesc& type, Records& records) {
  for (const FieldDesc* f : content::AllFieldsOf(type)) CollectRecords(*f->value, records);
}

void CollectRecords(const ValueDesc& v, Records& records) {
  if (v.kind == ValueKind::Array) CollectRecords(*v.element, records);
  if (v.kind == ValueKind::Record && records.emplace(v.typeName, v.record).second)
    CollectRecordsOf(*v.record, records);
}

void WriteFields(std::ostringstream& out, const TypeDesc& type) {
  auto fields = content::AllFieldsOf(type);
  if (fields.empty()) out << "    (no fields)\n";
  for (const FieldDesc* f : fields)
    out << "    " << f->name << ": " << content::KindName(*f->value) << "\n";
}

// Entry points widget events may be wired to, with what content gives as "argument".
void WriteEntryPoints(std::ostringstream& out, const std::string& name, const TypeDesc& type) {
  for (const TypeDesc* t = &type; t != nullptr; t = t->base)
    for (const EntryPointDesc& e : t->entries)
      out << "    entry " << name << "." << e.name << ": " << EntryArgKindName(e.argKind) << "\n";
}

}  // namespace

std::string ListContentTypes(const TypeRegistry& registry) {
  Records records;
  std::ostringstream out;

  out << "Component types (\"components\": [{\"type\": NAME, \"enabled\": true, \"fields\": "
         "{...}}]):\n";
  for (const auto& [name, type] : registry.components()) {
    out << "  " << name;
    if (type->base != nullptr) out << " (extends " << registry.NameOf(*type->base) << ")";
    out << "\n";
    WriteFields(out, *type);
    WriteEntryPoints(out, name, *type);
    for (const TypeDesc* t = type; t != nullptr; t = t->base)
      for (const std::string& path : t->resources)
        out << "    (reads resource \"" << path << "\" with the scene)\n";
    CollectRecordsOf(*type, records);
  }
  out << "\nResource types (resources/PATH.json: {\"type\": NAME, \"fields\": {...}}):\n";
  for (const auto& [name, type] : registry.resources()) {
    out << "  " << name << "\n";
    WriteFields(out, *type.desc);
    CollectRecordsOf(*type.desc, records);
  }
  out << "\nRecord types (written as {\"Field\": value, ...}):\n";
  for (const auto& [name, type] : records) {
    out << "  " << name << "\n";
    WriteFields(out, *type);
  }
  out << "\nAsset types ({\"asset\": \"path/under/content\"}):\n";
  for (const auto& [name, loader] : registry.assetLoaders()) out << "  " << name << "\n";
  out << "\nObject keys: id, name, tag, active, position [x,y,z], rotation [x,y,z] (degrees), "
         "scale [x,y,z], "
         "components, children\n";
  out << "References: {\"ref\": id} (object of the same file), {\"template\": name} "
         "(templates/NAME.json), "
         "{\"asset\": path}, null (empty)\n";
  return out.str();
}

}  // namespace tinwing
