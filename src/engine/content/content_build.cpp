/*
 * Builds live objects in two passes: CreateObjects makes all objects and components of a file,
 * then FillFields sets fields, resolves references and runs the checks. The split lets a reference
 * point at an object later in the file. Each build sits inside a BatchScope, and a failure is
 * thrown on only after the new objects are given up. BuildTemplates fills templates_ and Resolve
 * reads it, so the templates a file names must be built before CheckSceneFields, BuildScene or
 * FillResource. Check works from parsed data and prototypes alone, so it can run before them.
 */
#include "engine/content/content_build.h"

#include <cassert>

namespace tinwing::content {

namespace {

// Keeps SceneGraph batches balanced when a content failure unwinds the build.
class BatchScope {
 public:
  explicit BatchScope(SceneGraph& graph) : graph_(graph) { graph_.BeginBatch(); }
  ~BatchScope() { graph_.EndBatch(); }
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;

 private:
  SceneGraph& graph_;
};

// The address the reflected field accessors expect: the most derived object.
void* FieldOwner(Component* c) { return dynamic_cast<void*>(c); }

}  // namespace

struct BuiltFile {
  std::vector<SceneObject*> objects;
  std::vector<std::vector<Component*>> components;  // per object, in file order
};

ContentBuilder::ContentBuilder(SceneGraph& graph) : graph_(graph) {}
ContentBuilder::~ContentBuilder() = default;

Ref<SceneObject> ContentBuilder::TemplateRoot(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? Ref<SceneObject>() : it->second;
}

const Component* ContentBuilder::Prototype(const ComponentType* type) {
  // The lookup adds an empty slot for a new type, filled once and then reused. The type needs a
  // non-null create, which ReadComponent has already required.
  auto& slot = prototypes_[type];
  if (!slot) slot.reset(type->create());
  return slot.get();
}

// Asks on parsed data what Resolve later asks on live objects. ResolveReferences must have set
// objectIndex first. A template absent from the list leaves candidates null and fails like one
// without a fitting component.
void ContentBuilder::Check(const ParsedFile& file,
                           const std::vector<std::shared_ptr<const ParsedFile>>& templates) {
  for (const ParsedObject& o : file.objects)
    for (const ParsedComponent& c : o.components)
      ForEachReference(c.fields, [&](const LoadedValue& v) {
        if (v.desc->kind != ValueKind::ComponentRef) return;
        const std::vector<ParsedComponent>* candidates = nullptr;
        std::string what;
        if (v.isTemplate) {
          for (const auto& t : templates)
            if (t->templateName == v.text && !t->objects.empty())
              candidates = &t->objects[0].components;
          what = "the root of template \"" + EchoText(v.text) + "\"";
        } else {
          candidates = &file.objects[v.objectIndex].components;
          what = "object \"" + EchoText(v.text) + "\"";
        }
        if (candidates != nullptr)
          for (const ParsedComponent& candidate : *candidates)
            if (v.desc->acceptsComponent(Prototype(candidate.type))) return;
        Fail(file.file, v.place, what + " has no " + v.desc->typeName + " component");
      });
}

std::vector<SceneObject*> ContentBuilder::CreateObjects(const ParsedFile& file, bool asTemplate) {
  std::vector<SceneObject*> objects(file.objects.size(), nullptr);
  for (std::size_t i = 0; i < file.objects.size(); ++i) {
    const ParsedObject& p = file.objects[i];
    // ReadObject appends a parent before its children, so objects[p.parent] is already filled
    // here; -1 marks a root.
    Transform* parent = p.parent >= 0 ? &objects[p.parent]->transform() : nullptr;
    SceneObject& o = graph_.NewObject(p.name, parent, asTemplate);
    o.SetTag(p.tag);
    o.transform().SetLocalPosition(p.position);
    o.transform().SetLocalEulerAngles(p.rotation);
    o.transform().SetLocalScale(p.scale);
    // Set before components and children exist, so no hook has anything to react to.
    if (!p.active) o.SetActive(false);
    for (const ParsedComponent& c : p.components) {
      // One component per parsed entry, in file order: FillFields pairs the two lists by index.
      Component* created = graph_.NewComponent(o, *c.type);
      if (!c.enabled) created->SetEnabled(false);
    }
    objects[i] = &o;
  }
  return objects;
}

// Returns null when the target is not built, out of range or lacks a fitting component; callers
// turn that into an error. With null objects only template references can resolve, as FillResource
// needs.
Handled* ContentBuilder::Resolve(const LoadedValue& v,
                                 const std::vector<SceneObject*>* objects) const {
  SceneObject* target = nullptr;
  if (v.isTemplate) {
    target = TemplateRoot(v.text).get();
  } else if (objects != nullptr && v.objectIndex >= 0 &&
             v.objectIndex < static_cast<int>(objects->size())) {
    target = (*objects)[v.objectIndex];
  }
  if (target == nullptr) return nullptr;
  switch (v.desc->kind) {
    case ValueKind::ObjectRef:
      return target;
    case ValueKind::TransformRef:
      return &target->transform();
    case ValueKind::ComponentRef:
      // The first component that fits wins, so on an object with two of them the reference gets
      // the earlier one.
      for (const auto& c : target->components())
        if (v.desc->acceptsComponent(c.get())) return c.get();
      return nullptr;
    default:
      return nullptr;
  }
}

void ContentBuilder::FillFields(const ParsedFile& file, const std::vector<SceneObject*>& objects) {
  auto resolve = [&](const LoadedValue& v) -> Handled* {
    Handled* h = Resolve(v, &objects);
    if (h == nullptr)
      Fail(file.file, v.place, "reference \"" + EchoText(v.text) + "\" could not be resolved");
    return h;
  };
  std::vector<std::pair<Component*, const ParsedComponent*>> filled;
  for (std::size_t i = 0; i < file.objects.size(); ++i) {
    const auto& comps = objects[i]->components();
    const auto& parsed = file.objects[i].components;
    assert(comps.size() == parsed.size() &&
           "components were added to an object before its batch ended");
    // The second bound matters where assert is compiled out: a short component list then ends the
    // loop instead of being read past its end.
    for (std::size_t j = 0; j < parsed.size() && j < comps.size(); ++j) {
      ApplyFields(parsed[j].fields, FieldOwner(comps[j].get()), resolve);
      filled.emplace_back(comps[j].get(), &parsed[j]);
    }
  }
  // Checked once every field of the file is set: a check may look through a reference.
  for (const auto& [component, parsed] : filled) {
    std::string problem;
    try {
      problem = component->CheckFields();
    } catch (const std::exception& e) {
      problem = std::string("check failed: ") + e.what();
    }
    if (problem.empty()) continue;
    Place place = parsed->place;
    // A problem that starts with a field name moves the error to that field. For a field speed,
    // "speed: must be positive" has its colon at 5 and its text from 7, so the place gains
    // fields/speed and the message becomes "must be positive". A prefix that names no field stays
    // in the message.
    std::size_t colon = problem.find(':');
    if (colon != std::string::npos &&
        FindFieldIn(*parsed->type, problem.substr(0, colon)) != nullptr) {
      place = place / "fields" / problem.substr(0, colon);
      std::size_t rest = problem.find_first_not_of(' ', colon + 1);
      problem = rest == std::string::npos ? "" : problem.substr(rest);
    }
    Fail(file.file, place, problem + " (" + parsed->type->name + ")");
  }
}

void ContentBuilder::BuildTemplates(
    const std::vector<std::shared_ptr<const ParsedFile>>& templates) {
  std::vector<std::pair<const ParsedFile*, std::vector<SceneObject*>>> fresh;
  BatchScope batch(graph_);
  for (const auto& t : templates) {
    // Roots are registered inside this loop, so a name listed twice is built once.
    if (TemplateRoot(t->templateName) || t->objects.empty()) continue;
    fresh.emplace_back(t.get(), CreateObjects(*t, /*asTemplate=*/true));
    templates_[t->templateName] = Ref<SceneObject>(fresh.back().second[0]);
  }
  try {
    // Filling starts once every new root is in templates_, so templates can name each other in
    // either order, even in a circle.
    for (const auto& [file, objects] : fresh) FillFields(*file, objects);
  } catch (...) {
    // Half-made templates are not kept: the next load that names them reads them again.
    for (const auto& [file, objects] : fresh) {
      // All templates of this call go, including those that filled without trouble, since they may
      // point at the one that failed.
      templates_.erase(file->templateName);
      graph_.Destroy(*objects[0], 0);
    }
    throw;
  }
}

void ContentBuilder::CheckSceneFields(const ParsedFile& file) {
  BatchScope batch(graph_);
  std::vector<SceneObject*> objects = CreateObjects(file, /*asTemplate=*/true);
  // Used on success and failure alike, and before the batch ends. Only roots are passed on, being
  // the objects with no parent.
  auto discard = [&] {
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (file.objects[i].parent < 0) graph_.DiscardTemplate(*objects[i]);
  };
  try {
    FillFields(file, objects);
  } catch (...) {
    discard();
    throw;
  }
  discard();
}

void ContentBuilder::BuildScene(const ParsedFile& file) {
  BatchScope batch(graph_);
  std::vector<SceneObject*> objects = CreateObjects(file, /*asTemplate=*/false);
  try {
    FillFields(file, objects);
  } catch (...) {
    // Marked before the batch ends, so the new objects go without ever running a hook.
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (file.objects[i].parent < 0) graph_.Destroy(*objects[i], 0);
    throw;
  }
}

void ContentBuilder::FillResource(const ParsedResource& parsed, Resource& resource) {
  // A first pass tries every reference, so one that cannot be resolved throws before any field of
  // the resource is written.
  ForEachReference(parsed.fields, [&](const LoadedValue& v) {
    if (Resolve(v, nullptr) == nullptr)
      Fail(parsed.file, v.place,
           v.isTemplate && v.desc->kind == ValueKind::ComponentRef
               ? "the root of template \"" + EchoText(v.text) + "\" has no " + v.desc->typeName +
                     " component"
               : "reference \"" + EchoText(v.text) + "\" could not be resolved");
  });
  ApplyFields(parsed.fields, dynamic_cast<void*>(&resource),
              [&](const LoadedValue& v) { return Resolve(v, nullptr); });
}

}  // namespace tinwing::content
