// Copying an object hierarchy through the field registry, and remapping the references that
// point into the copied hierarchy. Used by SceneGraph::Copy, which wraps it in a batch.
#pragma once

#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/reflect.h"

namespace tinwing {

class SceneGraph;

// Original target (object, placement or component) to its copy, sorted by original (a flat
// table: a copy has tens of entries, and no node per entry is allocated).
class CopyMap {
 public:
  void Add(const Handled* original, Handled* copy) { entries_.emplace_back(original, copy); }
  void Seal();  // sorts; call once every entry is added
  Handled* Find(const Handled* original) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::pair<const Handled*, Handled*>> entries_;
};

// Builds the copy of `original` under `parent` (a root when null). Must run inside a batch of
// `graph`, so that no hook sees a half-assigned copy.
SceneObject& CopyHierarchy(SceneGraph& graph, const SceneObject& original, Transform* parent,
                           bool asTemplate);

// Points every live reference held in `value` (described by `desc`) that has an entry in `map`
// at its copy, through arrays and nested records. Others are left as they are.
void RemapReferences(const ValueDesc& desc, void* value, const CopyMap& map);
void RemapFields(const TypeDesc& type, void* owner, const CopyMap& map);

}  // namespace tinwing
