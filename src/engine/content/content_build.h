// Turns parsed content into live objects on the main thread: templates (once per process, kept
// across scenes), scene objects, and resource records. Hooks of new objects are held back until
// every field and reference of the batch is set.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_files.h"
#include "engine/core/scene_graph.h"

namespace tinwing::content {

class ContentBuilder {
 public:
  explicit ContentBuilder(SceneGraph& graph);
  ~ContentBuilder();

  // Checks what parsing alone cannot: every component reference finds a component that fits.
  // Runs before the old scene is removed, so such a failure keeps it. `templates` must hold every
  // template the file uses.
  void Check(const ParsedFile& file,
             const std::vector<std::shared_ptr<const ParsedFile>>& templates);
  // Creates the templates in `templates` that are not built yet, as template objects. Fails when
  // a component rejects its fields; those templates are then not kept.
  void BuildTemplates(const std::vector<std::shared_ptr<const ParsedFile>>& templates);
  // Runs every component's CheckFields on a throwaway build of the file (template objects, which
  // never run hooks), so a rejected field fails the load while the old scene is still there.
  void CheckSceneFields(const ParsedFile& file);
  // Creates the objects of a scene file in one batch: objects, components, then fields, then each
  // component's CheckFields, then the creation and enable hooks. On a CheckFields failure nothing
  // of the file stays (the objects are removed before any hook ran) and the failure is thrown.
  void BuildScene(const ParsedFile& file);
  // Writes a parsed resource's fields into `resource` (templates must be built).
  void FillResource(const ParsedResource& parsed, Resource& resource);

  // The root of a built template; a false handle when not built.
  Ref<SceneObject> TemplateRoot(const std::string& name) const;

 private:
  std::vector<SceneObject*> CreateObjects(const ParsedFile& file, bool asTemplate);
  void FillFields(const ParsedFile& file, const std::vector<SceneObject*>& objects);
  Handled* Resolve(const LoadedValue& value, const std::vector<SceneObject*>* objects) const;
  const Component* Prototype(const ComponentType* type);

  SceneGraph& graph_;
  std::map<std::string, Ref<SceneObject>> templates_;
  // One unattached instance per component type, to ask whether it fits a component reference.
  std::map<const ComponentType*, std::unique_ptr<Component>> prototypes_;
};

}  // namespace tinwing::content
