/*
 * Collects component types, resource types, asset loaders and scene callbacks under the names
 * content uses. Direct registrations and those made through a module's scope meet in the same two
 * private add functions, which check the name, claim it in an owner map and then store the type. A
 * refusal does not stop registration: its message joins a list that can be read afterwards. Type
 * descriptors are kept by address, so they must outlive the registry.
 */
#include "engine/type_registry.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/log.h"

namespace tinwing {

namespace {

// The class as written in C++ ("tinwing::game::ScManager"), for messages.
std::string ClassName(const std::type_info& cls) {
  int status = 0;
  // The demangler allocates its result with malloc, so it is copied into a string and then freed.
  // On failure the mangled name is used, and free accepts the null pointer.
  char* demangled = abi::__cxa_demangle(cls.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : cls.name();
  std::free(demangled);
  return name;
}

std::string Qualified(const std::string& module, const std::string& name) {
  return module.empty() ? name : module + "." + name;
}

std::string Owner(const std::string& module, const std::type_info& cls) {
  return ClassName(cls) + (module.empty() ? "" : " in module \"" + module + "\"");
}

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// A component type's name: plain words separated by single spaces ("rotation universal"), so
// content may name a class whose name holds a space. The module's '.' stays the only dot.
bool IsComponentTypeName(std::string_view name) {
  std::size_t start = 0;
  while (true) {
    // For "rotation universal" the first space is at 8, so the words are taken from 0 and from 9.
    // A leading, trailing or doubled space yields an empty word, which IsPlainName rejects.
    const std::size_t space = name.find(' ', start);
    if (!IsPlainName(name.substr(start, space - start))) return false;
    if (space == std::string_view::npos) return true;
    start = space + 1;
  }
}

}  // namespace

// A named module's registrar: everything it registers goes into the one registry, named
// "Module.Type".
class TypeRegistry::Scope final : public ModuleRegistrar {
 public:
  Scope(TypeRegistry& registry, std::string name) : registry_(registry), name_(std::move(name)) {}
  void OnSceneLoaded(std::function<void(World&)> callback) override {
    registry_.OnSceneLoaded(std::move(callback));
  }
  // Modules do not nest: asking module "A" for "B" gives the module "B", not "A.B".
  ModuleRegistrar& Module(std::string_view name) override { return registry_.Module(name); }
  const std::string& moduleName() const override { return name_; }

 protected:
  void AddComponent(const ComponentType& type, const std::type_info& cls) override {
    registry_.AddComponentIn(name_, type, cls);
  }
  void AddResource(const TypeDesc& type, std::shared_ptr<Resource> (*create)(),
                   const std::type_info& cls) override {
    registry_.AddResourceIn(name_, type, create, cls);
  }

 private:
  TypeRegistry& registry_;
  std::string name_;
};

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

// Logs before the message is moved into the list, since it may not be read after that.
void TypeRegistry::Refuse(std::string message) {
  // Before the start the engine reports every refusal at once; a type registered later (tests add
  // their own to a running engine) gets its message in the log as well.
  if (started_) LogError(message);
  errors_.push_back(std::move(message));
}

void TypeRegistry::AddComponent(const ComponentType& type, const std::type_info& cls) {
  AddComponentIn({}, type, cls);
}

void TypeRegistry::AddResource(const TypeDesc& type, std::shared_ptr<Resource> (*create)(),
                               const std::type_info& cls) {
  AddResourceIn({}, type, create, cls);
}

void TypeRegistry::AddComponentIn(const std::string& module, const ComponentType& type,
                                  const std::type_info& cls) {
  if (!IsComponentTypeName(type.name)) {
    Refuse("component type \"" + type.name + "\" of " + ClassName(cls) +
           ": a component type name is words of letters, digits and '_' with single spaces "
           "between them (modules qualify it themselves)");
    return;
  }
  const std::string name = Qualified(module, type.name);
  const std::string owner = Owner(module, cls);
  // A failed emplace leaves the first owner in place, so `it` supplies the earlier class for the
  // message. Resources have their own owner map, so a component and a resource may share a name.
  auto [it, added] = componentOwners_.emplace(name, owner);
  if (!added) {
    Refuse("component type \"" + name + "\" is registered twice: by " + it->second + " and by " +
           owner);
    return;
  }
  components_.emplace(name, &type);
  // Emplace keeps the first name when one descriptor is registered under several modules.
  names_.emplace(&type, name);
  // Runs after the type is stored: a clash of entry points records an error, but the type can
  // still be found.
  CheckEntryPoints(name, type);
}

void TypeRegistry::CheckEntryPoints(const std::string& name, const ComponentType& type) {
  // Every entry point along the type and its bases must have a name of its own, or content could
  // not say which one it means.
  struct Declared {
    const TypeDesc* owner;
    const EntryPointDesc* entry;
  };
  auto where = [](const Declared& d) {
    return d.owner->name + " (taking " + EntryArgKindName(d.entry->argKind) + ")";
  };
  std::map<std::string, Declared, std::less<>> seen;
  // Walks from the type itself up to its bases, so a name repeated in a base clashes with the
  // derived declaration. The first one seen stays in the map, and three declarations give two
  // messages, both naming that first one.
  for (const TypeDesc* t = &type; t != nullptr; t = t->base) {
    for (const EntryPointDesc& e : t->entries) {
      const Declared here{t, &e};
      auto [it, added] = seen.emplace(e.name, here);
      if (!added)
        Refuse("entry point \"" + name + "." + e.name + "\" is declared twice: by " +
               where(it->second) + " and by " + where(here));
    }
  }
}

void TypeRegistry::AddResourceIn(const std::string& module, const TypeDesc& type,
                                 std::shared_ptr<Resource> (*create)(), const std::type_info& cls) {
  // Stricter than for components: no spaces are accepted here.
  if (!IsPlainName(type.name)) {
    Refuse("resource type \"" + type.name + "\" of " + ClassName(cls) +
           ": a type name is letters, digits and '_' (modules qualify it themselves)");
    return;
  }
  const std::string name = Qualified(module, type.name);
  const std::string owner = Owner(module, cls);
  auto [it, added] = resourceOwners_.emplace(name, owner);
  if (!added) {
    Refuse("resource type \"" + name + "\" is registered twice: by " + it->second + " and by " +
           owner);
    return;
  }
  resources_.emplace(name, ResourceType{&type, create});
  names_.emplace(&type, name);
}

void TypeRegistry::RegisterAssetLoader(const std::string& assetType, AssetLoader loader) {
  // The first loader stays in use when a second is refused.
  if (!assetLoaders_.emplace(assetType, std::move(loader)).second)
    Refuse("asset type \"" + assetType + "\" has two loaders registered");
}

void TypeRegistry::OnSceneLoaded(std::function<void(World&)> callback) {
  // Empty callbacks are dropped, because calling an empty std::function throws.
  if (callback) sceneLoaded_.push_back(std::move(callback));
}

ModuleRegistrar& TypeRegistry::Module(std::string_view name) {
  if (name.empty()) return *this;
  auto it = modules_.find(name);
  if (it != modules_.end()) return *it->second;
  if (!IsPlainName(name))
    Refuse("module name \"" + std::string(name) + "\": a module name is letters, digits and '_'");
  // A badly named module still gets a scope, so the caller has a valid registrar to go on with.
  // Because it is stored, asking for the same name again finds it and adds no second message.
  auto scope = std::make_unique<Scope>(*this, std::string(name));
  return *modules_.emplace(std::string(name), std::move(scope)).first->second;
}

const std::string& TypeRegistry::moduleName() const {
  // Static, so the returned reference stays valid.
  static const std::string kMain;
  return kMain;
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
  auto it = components_.find(name);
  return it == components_.end() ? nullptr : it->second;
}

const ResourceType* TypeRegistry::FindResource(std::string_view name) const {
  auto it = resources_.find(name);
  // Points into the map's node, which later registrations do not move.
  return it == resources_.end() ? nullptr : &it->second;
}

const AssetLoader* TypeRegistry::FindAssetLoader(std::string_view assetType) const {
  auto it = assetLoaders_.find(assetType);
  return it == assetLoaders_.end() ? nullptr : &it->second;
}

std::string TypeRegistry::ErrorMessage() const {
  if (errors_.empty()) return {};
  std::string out = "type registration failed: ";
  for (std::size_t i = 0; i < errors_.size(); ++i) out += (i == 0 ? "" : "; ") + errors_[i];
  return out;
}

std::string TypeRegistry::NameOf(const TypeDesc& type) const {
  // Looked up by address, so a copy of a registered descriptor gets only its plain name.
  auto it = names_.find(&type);
  return it == names_.end() ? type.name : it->second;
}

}  // namespace tinwing
