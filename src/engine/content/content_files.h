// Reading content files into checked, engine-free descriptions: scenes and templates (object
// trees), resources (a typed record). Runs on the loader thread for asynchronous loads. The
// library also caches what is shared for the whole process: parsed templates and loaded assets.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/content/content_value.h"
#include "engine/type_registry.h"
#include "platform/math.h"

namespace tinwing::content {

struct ParsedComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<LoadedField> fields;
  Place place;
};

struct ParsedObject {
  std::string id;  // empty: not referable
  std::string name = "Object";
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position;
  Vec3 rotation;  // Euler angles, degrees
  Vec3 scale = Vec3::One();
  int parent = -1;  // index in ParsedFile::objects; -1 for a root
  std::vector<ParsedComponent> components;
  Place place;
};

// The objects of one scene or template file, parents before their children, in file order (the
// order they are created in). Every {"ref"} inside has its objectIndex resolved.
struct ParsedFile {
  std::string file;
  std::string templateName;  // for a template file: its name; empty for a scene
  std::vector<ParsedObject> objects;
  // Each template named in this file, with the place of its first use.
  std::vector<std::pair<std::string, Place>> templateUses;
};

// How far a load is: units of work (files and references) done of those known so far.
struct LoadProgress {
  std::atomic<int> done{0};
  std::atomic<int> total{1};
  const std::atomic<bool>* cancel = nullptr;  // set: stop at the next unit of work
};

struct ParsedResource {
  std::string path;  // as code names it: "Scriptable Objects/PlayerAirplanes"
  std::string file;
  const ResourceType* type = nullptr;
  std::string typeName;
  std::vector<LoadedField> fields;
  std::vector<std::shared_ptr<const ParsedFile>> templates;
};

// A scene ready to build: its file, every template it needs (directly, through templates or
// through resources), and the resources its components load (see TypeDesc::resources).
struct PreparedScene {
  std::string name;
  int buildIndex = -1;
  std::shared_ptr<const ParsedFile> scene;
  std::vector<std::shared_ptr<const ParsedFile>> templates;
  std::vector<ParsedResource> resources;  // in first-use order; without those already loaded
};

class ContentLibrary {
 public:
  ContentLibrary(const TypeRegistry& registry, std::string contentDir, std::string generatedDir);

  const TypeRegistry& registry() const { return registry_; }
  const std::string& contentDir() const { return contentDir_; }
  // Absolute path of a content file, looked up in the content directory, then the generated one;
  // empty when it is in neither.
  std::string Locate(const std::string& relative) const;

  // Reads a scene file (relative to the content directory) or a scene text. Any thread.
  // Fails with a ContentFailure.
  PreparedScene PrepareSceneFile(const std::string& relative, LoadProgress* progress);
  PreparedScene PrepareSceneText(const std::string& text, const std::string& file,
                                 LoadProgress* progress);
  // Reads resources/<path>.json: {"type": "TypeName", "fields": {...}}.
  ParsedResource PrepareResource(const std::string& path);
  // Reads every resource that a component of `scene` (in the scene file, its templates, or the
  // templates of those resources) declares, except the paths in `loaded`, into scene.resources,
  // and adds their templates to scene.templates. Any thread. Fails naming the resource file and
  // the component that asked for it.
  void PrepareResources(PreparedScene& scene, const std::set<std::string>& loaded,
                        LoadProgress* progress);

  // Content files read on the thread that created the library (the main thread): what a scene
  // change should leave untouched, since reading belongs to the loader thread.
  int mainThreadReads() const { return mainThreadReads_.load(); }

  // The asset at `path` for a field of `desc`, loaded once per process (by type and path); fails
  // naming `file` and `place` (where it was asked for) when missing or unreadable.
  std::shared_ptr<Asset> LoadAsset(const ValueDesc& desc, const std::string& path,
                                   const std::string& file, const Place& place);
  // Assets loaded so far.
  std::size_t assetCount() const;

 private:
  PreparedScene PrepareSceneJson(const Json& json, const std::string& file, LoadProgress* progress);
  // Parsed template `name` (cached for the process); `file`/`place` name its first use.
  std::shared_ptr<const ParsedFile> Template(const std::string& name, const std::string& file,
                                             const Place& place, LoadProgress* progress);
  std::vector<std::shared_ptr<const ParsedFile>> TemplatesOf(const ParsedFile& file,
                                                             LoadProgress* progress);
  // Counts a file read for mainThreadReads().
  void NoteRead();

  const TypeRegistry& registry_;
  std::string contentDir_;
  std::string generatedDir_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const ParsedFile>> templates_;
  std::map<std::string, std::shared_ptr<Asset>> assets_;  // by "type|path"
  std::thread::id ownerThread_ = std::this_thread::get_id();
  std::atomic<int> mainThreadReads_{0};
};

}  // namespace tinwing::content
