// Copying an object hierarchy through the field registry, and remapping the references that
// point into the copied hierarchy. Used by SceneGraph::Copy, which wraps it in a batch.
#pragma once

#include <unordered_map>

#include "platform/object.h"
#include "platform/reflect.h"

namespace tinwing {

class SceneGraph;

// Original target (object, placement or component) to its copy.
using CopyMap = std::unordered_map<const Handled*, Handled*>;

// Builds the copy of `original` under `parent` (a root when null). Must run inside a batch of
// `graph`, so that no hook sees a half-assigned copy.
SceneObject& CopyHierarchy(SceneGraph& graph, const SceneObject& original, Transform* parent, bool asTemplate);

// Points every live reference held in `value` (described by `desc`) that has an entry in `map`
// at its copy, through arrays and nested records. Others are left as they are.
void RemapReferences(const ValueDesc& desc, void* value, const CopyMap& map);
void RemapFields(const TypeDesc& type, void* owner, const CopyMap& map);
// Assigns every described field of `type` (base fields first) from `src` to `dst`.
void AssignFields(const TypeDesc& type, void* dst, const void* src);

}  // namespace tinwing
