// Field registration for component types, plain records and resources.
// Header only; the registry that collects the descriptions is engine/type_registry.h.
// Each type describes its fields once, in a static `Describe(TypeBuilder<T>&)`. The same table
// drives the content loader, copying of templates, reference remapping and `--list-types`.
//
//   struct Airplane {
//     static constexpr const char* kTypeName = "Airplane";
//     float Speed = 10;  std::vector<Ref<SceneObject>> Parts;
//     static void Describe(TypeBuilder<Airplane>& b) { b.Field<&Airplane::Speed>("Speed"); ... }
//   };
//
// A component type also declares there the operations content may wire widget events to (its
// entry points, "TypeName.EntryName" in content; see platform/entry_points.h):
//     b.Entry("FncPause", EntryArgKind::Bool, [](UiManager& m, const EntryArgs& a) { ... });
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/shared_list.h"

namespace tinwing {

class SceneObject;
class Transform;
class Component;
class Asset;
struct TypeDesc;

enum class ValueKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Vec4,
  Color,
  Enum,          // stored as the enum's underlying int; content may give the name or the number
  ObjectRef,     // Ref<SceneObject>: {"ref": id} or {"template": name}
  TransformRef,  // Ref<Transform>: {"ref": id}
  ComponentRef,  // Ref<T> for a component type T: {"ref": id} picks the object's first T
  Asset,         // std::shared_ptr<A> for an asset type A: {"asset": "path/under/content"}
  Array,         // std::vector<V> or SharedList<V>
  Record,        // a plain struct with its own Describe
};

// Names of an enum's values for content files. Specialise `EnumNames<E>` next to the enum:
//   template <> struct EnumNames<ItemTypes> { static constexpr const char* names[] = {"Coin", ...};
//   };
template <class E>
struct EnumNames {
  static constexpr const char* names[] = {nullptr};
};

struct ValueDesc {
  ValueKind kind = ValueKind::Int;
  const char* typeName = "";               // enum, record, component or asset type name
  const char* const* enumNames = nullptr;  // null-terminated, for Enum
  std::size_t enumCount = 0;
  const ValueDesc* element = nullptr;  // for Array
  const TypeDesc* record = nullptr;    // for Record
  // ComponentRef: does this component fit the field's type?
  bool (*acceptsComponent)(const Component*) = nullptr;
  // Asset: store an asset into the value; false if it is of the wrong type.
  bool (*setAsset)(void* value, std::shared_ptr<Asset> asset) = nullptr;
  std::shared_ptr<Asset> (*getAsset)(const void* value) = nullptr;
  // Array operations.
  std::size_t (*arraySize)(const void* value) = nullptr;
  void (*arrayResize)(void* value, std::size_t n) = nullptr;
  void* (*arrayAt)(void* value, std::size_t i) = nullptr;
};

// What an entry point takes from the content's "argument" text.
enum class EntryArgKind { None, String, Int, Float, Bool };

// How messages name an argument kind ("an integer").
inline const char* EntryArgKindName(EntryArgKind kind) {
  switch (kind) {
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

// What an entry point receives.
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

// One entry point of a component type: its name (unique along the type and its bases), the kind
// of argument content must give, and the call on a component of the type.
struct EntryPointDesc {
  std::string name;
  EntryArgKind argKind = EntryArgKind::None;
  std::function<void(Component& target, const EntryArgs& args)> call;
};

struct FieldDesc {
  std::string name;
  const ValueDesc* value = nullptr;
  void* (*access)(void* owner) = nullptr;  // address of the member in `owner`
  void (*assign)(void* dstOwner, const void* srcOwner) = nullptr;  // member-wise copy
};

// A described type: a component type, a plain record, or a resource type.
struct TypeDesc {
  enum class Category { Component, Record, Resource };
  std::string name;
  Category category = Category::Record;
  std::vector<FieldDesc> fields;
  const TypeDesc* base = nullptr;       // fields of a described base class come first
  std::vector<EntryPointDesc> entries;  // component types only; a base's entries are inherited
  // The entry point `name` of this type or, failing that, of the nearest base declaring it.
  const EntryPointDesc* FindEntry(std::string_view name) const {
    for (const TypeDesc* t = this; t != nullptr; t = t->base)
      for (const EntryPointDesc& e : t->entries)
        if (e.name == name) return &e;
    return nullptr;
  }
  // Component types: the resource paths its code loads (Resources::Load). A scene holding the
  // component, directly or in a template it names, is read together with these resources, so the
  // load fails on a bad one and no file is read on the main thread when the code asks for it.
  std::vector<std::string> resources;
  const FieldDesc* FindField(const std::string& n) const;
};

template <class V>
const ValueDesc& DescribeValue();

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeDesc& desc) : desc_(desc) {}
  // Registers public member `M` under `name` (the name used in content files).
  template <auto M>
  TypeBuilder& Field(const char* name) {
    using Member = std::remove_reference_t<decltype(std::declval<T&>().*M)>;
    FieldDesc f;
    f.name = name;
    f.value = &DescribeValue<Member>();
    f.access = [](void* o) -> void* { return &(static_cast<T*>(o)->*M); };
    f.assign = [](void* d, const void* s) {
      static_cast<T*>(d)->*M = static_cast<const T*>(s)->*M;
    };
    desc_.fields.push_back(std::move(f));
    return *this;
  }
  // Declares entry point `name` of component type T: `f(T&, const EntryArgs&)` runs when a wired
  // widget event fires. A name declared twice is refused when the type is registered.
  template <class F>
  TypeBuilder& Entry(const char* name, EntryArgKind argKind, F f) {
    desc_.entries.push_back(EntryPointDesc{
        name, argKind, [f](Component& c, const EntryArgs& a) { f(static_cast<T&>(c), a); }});
    return *this;
  }
  // Declares that the type's code loads the resource at `path` (see TypeDesc::resources).
  TypeBuilder& UsesResource(const char* path) {
    desc_.resources.emplace_back(path);
    return *this;
  }

 private:
  TypeDesc& desc_;
};

// The TypeDesc of a record or resource type with a static Describe (built once).
template <class T>
const TypeDesc& RecordTypeOf() {
  static const TypeDesc desc = [] {
    TypeDesc d;
    d.name = T::kTypeName;
    d.category = TypeDesc::Category::Record;
    TypeBuilder<T> b(d);
    T::Describe(b);
    return d;
  }();
  return desc;
}

namespace detail {
template <class V>
struct IsVector : std::false_type {};
template <class V, class A>
struct IsVector<std::vector<V, A>> : std::true_type {
  using Elem = V;
};
template <class V>
struct IsSharedList : std::false_type {};
template <class V>
struct IsSharedList<SharedList<V>> : std::true_type {
  using Elem = V;
};
template <class V>
struct IsShared : std::false_type {};
template <class V>
struct IsShared<std::shared_ptr<V>> : std::true_type {
  using Elem = V;
};
template <class V>
struct IsRef : std::false_type {};
template <class V>
struct IsRef<Ref<V>> : std::true_type {
  using Elem = V;
};
template <class E>
constexpr std::size_t CountNames() {
  std::size_t n = 0;
  while (EnumNames<E>::names[n] != nullptr) ++n;
  return n;
}
}  // namespace detail

template <class V>
const ValueDesc& DescribeValue() {
  static const ValueDesc desc = [] {
    ValueDesc d;
    if constexpr (std::is_same_v<V, bool>)
      d.kind = ValueKind::Bool;
    else if constexpr (std::is_same_v<V, int> || std::is_same_v<V, int32_t>)
      d.kind = ValueKind::Int;
    else if constexpr (std::is_same_v<V, float>)
      d.kind = ValueKind::Float;
    else if constexpr (std::is_same_v<V, std::string>)
      d.kind = ValueKind::String;
    else if constexpr (std::is_same_v<V, Vec2>)
      d.kind = ValueKind::Vec2;
    else if constexpr (std::is_same_v<V, Vec3>)
      d.kind = ValueKind::Vec3;
    else if constexpr (std::is_same_v<V, Vec4>)
      d.kind = ValueKind::Vec4;
    else if constexpr (std::is_same_v<V, Color>)
      d.kind = ValueKind::Color;
    else if constexpr (std::is_enum_v<V>) {
      static_assert(sizeof(V) == sizeof(int), "described enums are int-sized");
      d.kind = ValueKind::Enum;
      d.enumNames = EnumNames<V>::names;
      d.enumCount = detail::CountNames<V>();
    } else if constexpr (detail::IsRef<V>::value) {
      using E = typename detail::IsRef<V>::Elem;
      if constexpr (std::is_same_v<E, SceneObject>)
        d.kind = ValueKind::ObjectRef;
      else if constexpr (std::is_same_v<E, Transform>)
        d.kind = ValueKind::TransformRef;
      else {
        d.kind = ValueKind::ComponentRef;
        d.typeName = E::kTypeName;
        d.acceptsComponent = [](const Component* c) {
          return dynamic_cast<const E*>(c) != nullptr;
        };
      }
    } else if constexpr (detail::IsShared<V>::value) {
      using E = typename detail::IsShared<V>::Elem;
      d.kind = ValueKind::Asset;
      d.typeName = E::kAssetType;
      d.setAsset = [](void* v, std::shared_ptr<Asset> a) {
        auto typed = std::dynamic_pointer_cast<E>(a);
        if (a && !typed) return false;
        *static_cast<std::shared_ptr<E>*>(v) = std::move(typed);
        return true;
      };
      d.getAsset = [](const void* v) -> std::shared_ptr<Asset> {
        return *static_cast<const std::shared_ptr<E>*>(v);
      };
    } else if constexpr (detail::IsVector<V>::value) {
      using E = typename detail::IsVector<V>::Elem;
      d.kind = ValueKind::Array;
      d.element = &DescribeValue<E>();
      d.arraySize = [](const void* v) { return static_cast<const V*>(v)->size(); };
      d.arrayResize = [](void* v, std::size_t n) { static_cast<V*>(v)->resize(n); };
      d.arrayAt = [](void* v, std::size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
    } else if constexpr (detail::IsSharedList<V>::value) {
      // Read as a list; every write goes through Edit, so a shared list is copied before it
      // changes.
      using E = typename detail::IsSharedList<V>::Elem;
      d.kind = ValueKind::Array;
      d.element = &DescribeValue<E>();
      d.arraySize = [](const void* v) { return static_cast<const V*>(v)->size(); };
      d.arrayResize = [](void* v, std::size_t n) { static_cast<V*>(v)->Edit().resize(n); };
      d.arrayAt = [](void* v, std::size_t i) -> void* { return &static_cast<V*>(v)->Edit()[i]; };
    } else {
      d.kind = ValueKind::Record;
      d.typeName = V::kTypeName;
      d.record = &RecordTypeOf<V>();
    }
    return d;
  }();
  return desc;
}

}  // namespace tinwing
