// Reading the resources a scene's components load, together with the scene: component types
// declare the paths (TypeDesc::resources), and the loader thread reads those files and the
// templates they name, so a bad resource fails the scene load and code asking for it later finds
// it loaded.
#include <set>

#include "engine/content/content_files.h"

namespace tinwing::content {

namespace {

struct ResourceUse {
  std::string path;
  std::string file;  // the file of the component that declares it
  Place place;       // that component's place (its pointer is built only for a message)
  std::string typeName;
};

// Every resource declared by the components of `file`, with the component that declares it.
void CollectUses(const ParsedFile& file, std::vector<ResourceUse>& out) {
  for (const ParsedObject& o : file.objects)
    for (const ParsedComponent& c : o.components)
      for (const TypeDesc* t = c.type; t != nullptr; t = t->base)
        for (const std::string& path : t->resources)
          out.push_back({path, file.file, c.place, c.type->name});
}

}  // namespace

void ContentLibrary::PrepareResources(PreparedScene& scene, const std::set<std::string>& loaded,
                                      LoadProgress* progress) {
  std::vector<ResourceUse> queue;
  std::set<std::string> seenResources = loaded;
  std::set<std::string> seenTemplates;
  CollectUses(*scene.scene, queue);
  for (const auto& t : scene.templates) {
    seenTemplates.insert(t->templateName);
    CollectUses(*t, queue);
  }
  // The queue grows while it is walked: a resource's templates may hold components that declare
  // further resources.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const ResourceUse use = queue[i];
    if (!seenResources.insert(use.path).second) continue;
    if (progress != nullptr) {
      if (progress->cancel && progress->cancel->load()) Fail(use.file, "", "load cancelled");
      progress->total.fetch_add(1);
    }
    ParsedResource parsed;
    try {
      parsed = PrepareResource(use.path);
    } catch (ContentFailure& f) {
      f.what += " (reading resource \"" + use.path + "\", which " + use.typeName + " at " +
                use.file + (use.place.Pointer().empty() ? "" : " " + use.place.Pointer()) +
                " loads)";
      throw;
    }
    if (progress != nullptr) progress->done.fetch_add(1);
    for (const auto& t : parsed.templates) {
      if (!seenTemplates.insert(t->templateName).second) continue;
      scene.templates.push_back(t);
      CollectUses(*t, queue);
    }
    scene.resources.push_back(std::move(parsed));
  }
}

}  // namespace tinwing::content
