#include "engine/core/scene_copy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/scene_graph.h"

namespace tinwing {
namespace {

// Whether a value of this description can hold a scene reference at all; lets copies of
// components with only plain fields skip the walk.
bool MayHoldReference(const ValueDesc& d, int depth = 0) {
  switch (d.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
      return true;
    case ValueKind::Array:
      return d.element != nullptr && MayHoldReference(*d.element, depth + 1);
    case ValueKind::Record:
      if (d.record == nullptr || depth > 16) return depth > 16;
      for (const TypeDesc* t = d.record; t != nullptr; t = t->base)
        for (const FieldDesc& f : t->fields)
          if (f.value != nullptr && MayHoldReference(*f.value, depth + 1)) return true;
      return false;
    default:
      return false;
  }
}

bool TypeMayHoldReference(const TypeDesc& type) {
  for (const TypeDesc* t = &type; t != nullptr; t = t->base)
    for (const FieldDesc& f : t->fields)
      if (f.value != nullptr && MayHoldReference(*f.value)) return true;
  return false;
}

// How a component type is copied, worked out once per type (types are described once and never
// change): its field copies in order, base fields first, and whether any field may hold a
// reference to remap. Walking the description on every copy showed in the cost of every copy.
struct CopyPlan {
  bool ready = false;
  bool mayHoldReference = false;
  std::vector<void (*)(void*, const void*)> assigns;
};

std::vector<CopyPlan>& CopyPlans() {
  static thread_local std::vector<CopyPlan> plans;  // index: ComponentType::id
  return plans;
}

const CopyPlan& PlanOf(std::vector<CopyPlan>& plans, const ComponentType& type) {
  if (type.id >= plans.size()) [[unlikely]]
    plans.resize(type.id + 1);
  CopyPlan& plan = plans[type.id];
  if (!plan.ready) [[unlikely]] {
    const TypeDesc* chain[32];
    int n = 0;
    for (const TypeDesc* t = &type; t != nullptr && n < 32; t = t->base) chain[n++] = t;
    while (n > 0)
      for (const FieldDesc& f : chain[--n]->fields)
        if (f.assign != nullptr) plan.assigns.push_back(f.assign);
    plan.mayHoldReference = TypeMayHoldReference(type);
    plan.ready = true;
  }
  return plan;
}

template <class T>
struct Pair {
  const T* original;
  T* copy;
};

// What a copy collects on its way; kept between copies so that none allocates. No hook runs
// while a copy is built, so copies never nest.
struct CopyScratch {
  std::vector<Pair<SceneObject>> objects;
  std::vector<Pair<Component>> components;
  CopyMap map;  // built only when a copied component may hold a reference
};

SceneObject& CopyTree(SceneGraph& graph, const SceneObject& original, Transform* parent,
                      bool asTemplate, CopyScratch& scratch) {
  SceneObject& copy = graph.NewObjectLike(original, parent, asTemplate);
  const Transform& ot = original.transform();
  Transform& ct = copy.transform();
  scratch.objects.push_back({&original, &copy});
  graph.ReserveParts(copy, original.components().size(), ot.childCount());
  for (const auto& c : original.components()) {
    if (c->destroyed() || (!asTemplate && !c->type().copied)) continue;
    Component* cc = graph.NewComponent(copy, c->type());
    if (cc == nullptr) continue;
    if (!c->enabled()) cc->SetEnabled(false);
    scratch.components.push_back({c.get(), cc});
  }
  for (std::size_t i = 0; i < ot.childCount(); ++i) {
    const SceneObject& child = ot.GetChild(i)->object();
    if (child.destroyed()) continue;
    CopyTree(graph, child, &ct, asTemplate, scratch);
  }
  return copy;  // switched off already when the original is (NewObjectLike)
}

// Every copied object, placement and component by its original, sorted for lookups.
void BuildMap(CopyScratch& scratch) {
  CopyMap& map = scratch.map;
  for (const auto& [original, copy] : scratch.objects) {
    map.Add(original, copy);
    map.Add(&original->transform(), &copy->transform());
  }
  for (const auto& [original, copy] : scratch.components) map.Add(original, copy);
  map.Seal();
}

}  // namespace

void CopyMap::Seal() { std::sort(entries_.begin(), entries_.end()); }

Handled* CopyMap::Find(const Handled* original) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), original,
                             [](const auto& e, const Handled* h) { return e.first < h; });
  return it != entries_.end() && it->first == original ? it->second : nullptr;
}

void RemapReferences(const ValueDesc& desc, void* value, const CopyMap& map) {
  switch (desc.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef: {
      RefBase* ref = static_cast<RefBase*>(value);
      // A dead handle may point at memory now reused by an object of the copied hierarchy:
      // only live references are looked up.
      if (!ref->Alive()) return;
      if (Handled* copy = map.Find(ref->target)) *ref = RefBase(copy);
      return;
    }
    case ValueKind::Array: {
      if (desc.element == nullptr || !MayHoldReference(*desc.element)) return;
      std::size_t n = desc.arraySize(value);
      for (std::size_t i = 0; i < n; ++i)
        RemapReferences(*desc.element, desc.arrayAt(value, i), map);
      return;
    }
    case ValueKind::Record:
      if (desc.record != nullptr) RemapFields(*desc.record, value, map);
      return;
    default:
      return;
  }
}

void RemapFields(const TypeDesc& type, void* owner, const CopyMap& map) {
  for (const TypeDesc* t = &type; t != nullptr; t = t->base)
    for (const FieldDesc& f : t->fields)
      if (f.value != nullptr && f.access != nullptr)
        RemapReferences(*f.value, f.access(owner), map);
}

SceneObject& CopyHierarchy(SceneGraph& graph, const SceneObject& original, Transform* parent,
                           bool asTemplate) {
  static thread_local CopyScratch scratch;
  scratch.objects.clear();
  scratch.components.clear();
  scratch.map.Clear();
  SceneObject& copy = CopyTree(graph, original, parent, asTemplate, scratch);
  // The lookup table is built only when some component may hold a reference to look up: most
  // pickups and props hold none.
  bool mapped = false;
  std::vector<CopyPlan>& plans = CopyPlans();
  for (const auto& [original, copied] : scratch.components) {
    const ComponentType& type = copied->type();
    const CopyPlan& plan = PlanOf(plans, type);
    // Described members live in the most-derived object, which is what the field accessors take.
    void* dst = dynamic_cast<void*>(copied);
    const void* src = dynamic_cast<const void*>(original);
    for (auto assign : plan.assigns) assign(dst, src);
    if (!plan.mayHoldReference) continue;
    if (!mapped) BuildMap(scratch), mapped = true;
    RemapFields(type, dst, scratch.map);
  }
  return copy;
}

}  // namespace tinwing
