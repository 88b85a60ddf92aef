/*
 * Reads scene, template and resource files into parsed records, checking their shape and reporting
 * each fault with its file and place. ContentLibrary finds and parses the JSON, and a reader walks
 * it, loading assets as it meets them and noting template names. TemplatesOf then follows those
 * names from file to file until no new one turns up. Templates and assets are cached in the
 * library under mutex_, which is released while a file is read. Failures leave through Fail, so a
 * caller gets a complete record or none.
 */
#include "engine/content/content_files.h"

#include <filesystem>
#include <set>

namespace tinwing::content {

namespace fs = std::filesystem;

namespace {

// Deepest object tree a file may hold, counting a root as 1. Real scenes stay below 20; the limit
// keeps the recursive reading of a generated or damaged file well within the stack.
constexpr int kMaxObjectDepth = 256;

// Units of progress a file will report: one per asset or template reference in it.
int CountReferences(const Json& json) {
  // Counts by shape alone, without knowing types. {"a": {"asset": "x"}, "b": [{"template": "t"},
  // 3]} gives 2: one for each single-key object, and nothing for the number.
  int n = 0;
  if (json.is_object()) {
    if (json.size() == 1 && (json.contains("asset") || json.contains("template"))) return 1;
    for (const auto& item : json) n += CountReferences(item);
  } else if (json.is_array()) {
    for (const auto& item : json) n += CountReferences(item);
  }
  return n;
}

void Step(LoadProgress* progress, const std::string& file) {
  if (progress == nullptr) return;
  // The cancel flag is looked at before each unit is counted, so a cancelled load stops at its
  // next reference by throwing, like any other failure.
  if (progress->cancel && progress->cancel->load()) Fail(file, "", "load cancelled");
  progress->done.fetch_add(1);
}

}  // namespace

// Reads the objects of one file and serves the value reader's needs for it.
class FileReader : public ValueSource {
 public:
  FileReader(ContentLibrary& library, ParsedFile& out, LoadProgress* progress)
      : library_(library), out_(out), progress_(progress) {}

  const std::string& file() const override { return out_.file; }
  bool AllowsObjectRefs() const override { return true; }
  void UseTemplate(const std::string& name, const Place& place) override {
    // Every use is a step, even of a name seen before, because CountReferences counted each one.
    // The name itself is recorded once, with the place of its first use for error messages.
    Step(progress_, out_.file);
    if (seenTemplates_.insert(name).second) out_.templateUses.emplace_back(name, place);
  }
  std::shared_ptr<Asset> UseAsset(const ValueDesc& desc, const std::string& path,
                                  const Place& place) override {
    // Counted before the load, so an asset that comes from the cache still moves progress on.
    Step(progress_, out_.file);
    return library_.LoadAsset(desc, path, out_.file, place);
  }

  void ReadObjects(const Json& list, const Place& place) {
    if (!list.is_array())
      Fail(out_.file, place, "expected an array of objects (got " + DescribeJson(list) + ")");
    for (std::size_t i = 0; i < list.size(); ++i) ReadObject(list[i], place / i);
  }

  // Reads one object tree whose root is at `place`.
  void ReadObject(const Json& json, const Place& place) { ReadObject(json, place, -1, 1); }

  // Points every {"ref": id} at its object; fails for ids this file does not define.
  void ResolveReferences() {
    // Runs after all objects are read, since a reference may name an object further down the file.
    // Template references are left alone: they are found by name when the objects are built.
    for (ParsedObject& o : out_.objects)
      for (ParsedComponent& c : o.components)
        ForEachReference(c.fields, [&](LoadedValue& v) {
          if (v.isTemplate) return;
          auto it = ids_.find(v.text);
          if (it == ids_.end())
            Fail(out_.file, v.place, "no object with id \"" + EchoText(v.text) + "\" in this file");
          v.objectIndex = it->second;
        });
  }

 private:
  // `depth` counts generations from the root, which is 1.
  void ReadObject(const Json& json, const Place& place, int parent, int depth) {
    const std::string& file = out_.file;
    if (depth > kMaxObjectDepth)
      Fail(file, place,
           "objects nested " + std::to_string(depth) +
               " levels deep through \"children\" (at most " + std::to_string(kMaxObjectDepth) +
               ")");
    if (!json.is_object()) Fail(file, place, "expected an object (got " + DescribeJson(json) + ")");
    // The object is known by its index from here on. Reading children appends to out_.objects,
    // which can move the whole vector, so a reference or pointer kept across that would dangle.
    int index = static_cast<int>(out_.objects.size());
    out_.objects.emplace_back();
    out_.objects[index].parent = parent;
    out_.objects[index].place = place;
    // Both lists are only noted during the key loop and read after it, so components come before
    // children whatever order the keys have in the file.
    const Json* children = nullptr;
    const Json* components = nullptr;
    Place childrenPlace, componentsPlace;
    for (auto it = json.begin(); it != json.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      Place p = place / key;
      ParsedObject& o = out_.objects[index];
      if (key == "id") {
        o.id = String(v, p, "an object id (a non-empty string)");
        if (o.id.empty()) Fail(file, p, "expected an object id (a non-empty string)");
        // ids_ spans the whole file, so two objects in different trees cannot share an id either.
        if (!ids_.emplace(o.id, index).second)
          Fail(file, p, "duplicate id \"" + EchoText(o.id) + "\" in this file");
      } else if (key == "name") {
        o.name = String(v, p, "a name (a string)");
      } else if (key == "tag") {
        o.tag = String(v, p, "a tag (a string)");
        // An empty tag in the file means the same as "Untagged".
        if (o.tag.empty()) o.tag = "Untagged";
      } else if (key == "active") {
        if (!v.is_boolean()) Fail(file, p, "expected true or false (got " + DescribeJson(v) + ")");
        o.active = v.get<bool>();
      } else if (key == "position" || key == "rotation" || key == "scale") {
        // Vectors go through the same value reader as component fields, so they take the same
        // forms and fail with the same kind of message.
        LoadedValue lv = ReadValue(v, DescribeValue<Vec3>(), p, *this);
        Vec3 vec(lv.numbers[0], lv.numbers[1], lv.numbers[2]);
        (key == "position" ? o.position : key == "rotation" ? o.rotation : o.scale) = vec;
      } else if (key == "children") {
        children = &v;
        childrenPlace = p;
      } else if (key == "components") {
        components = &v;
        componentsPlace = p;
      } else {
        Fail(file, p,
             "unknown key \"" + EchoText(key) +
                 "\" (an object has id, name, tag, active, position, rotation, scale, "
                 "components, children)");
      }
    }
    if (components != nullptr) {
      if (!components->is_array())
        Fail(file, componentsPlace,
             "expected an array of components (got " + DescribeJson(*components) + ")");
      // ReadComponent adds no object, so the element being pushed into stays where it is during
      // the call.
      for (std::size_t i = 0; i < components->size(); ++i)
        out_.objects[index].components.push_back(
            ReadComponent((*components)[i], componentsPlace / i));
    }
    if (children != nullptr) {
      if (!children->is_array())
        Fail(file, childrenPlace,
             "expected an array of objects (got " + DescribeJson(*children) + ")");
      // Each child is read with its whole subtree before the next one. A root A with children B
      // and D, where B has child C, is stored as A, B, C, D with parents -1, 0, 1, 0.
      // CreateObjects depends on parents coming first.
      for (std::size_t i = 0; i < children->size(); ++i)
        ReadObject((*children)[i], childrenPlace / i, index, depth + 1);
    }
  }

  std::string String(const Json& v, const Place& p, const char* what) {
    if (!v.is_string())
      Fail(out_.file, p, std::string("expected ") + what + " (got " + DescribeJson(v) + ")");
    return v.get<std::string>();
  }

  ParsedComponent ReadComponent(const Json& json, const Place& place) {
    const std::string& file = out_.file;
    if (!json.is_object())
      Fail(file, place,
           "expected a component {\"type\": ..., \"fields\": {...}} (got " + DescribeJson(json) +
               ")");
    ParsedComponent c;
    c.place = place;
    // The type is looked up before the key loop because ReadFields needs it, and "fields" may
    // stand ahead of "type" in the file.
    auto type = json.find("type");
    if (type == json.end()) Fail(file, place, "a component needs \"type\"");
    Place typePlace = place / "type";
    std::string typeName = String(*type, typePlace, "a component type name");
    c.type = library_.registry().FindComponent(typeName);
    if (c.type == nullptr)
      Fail(file, typePlace, "unknown component type \"" + EchoText(typeName) + "\"");
    // A type can be registered without a create function; it is refused here, so the builder can
    // call create on any parsed type.
    if (c.type->create == nullptr)
      Fail(file, typePlace,
           "component type \"" + EchoText(typeName) + "\" cannot be created on its own");
    for (auto it = json.begin(); it != json.end(); ++it) {
      Place p = place / it.key();
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        if (!it->is_boolean())
          Fail(file, p, "expected true or false (got " + DescribeJson(*it) + ")");
        c.enabled = it->get<bool>();
      } else if (it.key() == "fields") {
        c.fields = ReadFields(*it, *c.type, p, *this);
      } else {
        Fail(file, p,
             "unknown key \"" + EchoText(it.key()) + "\" (a component has type, enabled, fields)");
      }
    }
    return c;
  }

  ContentLibrary& library_;
  ParsedFile& out_;
  LoadProgress* progress_;
  // From object id to index in out_.objects, filled by ReadObject and used by ResolveReferences.
  std::map<std::string, int> ids_;
  std::set<std::string> seenTemplates_;
};

ContentLibrary::ContentLibrary(const TypeRegistry& registry, std::string contentDir,
                               std::string generatedDir)
    : registry_(registry),
      contentDir_(std::move(contentDir)),
      generatedDir_(std::move(generatedDir)) {}

// The content directory is tried first, so a file there hides one of the same name in the
// generated directory. An empty root is skipped. Filesystem errors go to ec and count as not
// found; an empty result tells the caller to report it.
std::string ContentLibrary::Locate(const std::string& relative) const {
  std::error_code ec;
  for (const std::string* root : {&contentDir_, &generatedDir_}) {
    if (root->empty()) continue;
    fs::path p = fs::path(*root) / relative;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

PreparedScene ContentLibrary::PrepareSceneFile(const std::string& relative,
                                               LoadProgress* progress) {
  // Checked before Locate, which joins the path to its roots as it stands.
  if (!IsSafeRelativePath(relative))
    Fail(relative, "", "scene file must be a relative path inside the content directory");
  std::string path = Locate(relative);
  if (path.empty()) Fail(relative, "", "file not found in the content directory");
  NoteRead();
  return PrepareSceneJson(ReadJsonFile(path, relative), relative, progress);
}

PreparedScene ContentLibrary::PrepareSceneText(const std::string& text, const std::string& file,
                                               LoadProgress* progress) {
  return PrepareSceneJson(ParseJsonText(text, file), file, progress);
}

PreparedScene ContentLibrary::PrepareSceneJson(const Json& json, const std::string& file,
                                               LoadProgress* progress) {
  // The file's references are added to total before any is read; each template adds its own when
  // it is first parsed.
  if (progress) progress->total.fetch_add(CountReferences(json));
  Step(progress, file);
  if (!json.is_object())
    Fail(file, "", "expected a scene {\"objects\": [...]} (got " + DescribeJson(json) + ")");
  auto parsed = std::make_shared<ParsedFile>();
  parsed->file = file;
  FileReader reader(*this, *parsed, progress);
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "objects")
      Fail(file, Place() / it.key(),
           "unknown key \"" + EchoText(it.key()) + "\" (a scene has objects)");
  auto objects = json.find("objects");
  if (objects == json.end()) Fail(file, "", "a scene needs \"objects\"");
  reader.ReadObjects(*objects, Place() / "objects");
  reader.ResolveReferences();
  PreparedScene out;
  // Needs the scene's templateUses, so it has to come before parsed is moved into the result.
  out.templates = TemplatesOf(*parsed, progress);
  out.scene = std::move(parsed);
  return out;
}

// Gathers templates breadth first, each once. If a scene uses A, A uses B and B uses A, the queue
// runs A, B, A; the last is skipped by seen, and the result is A, B. Each queued use keeps the
// file and place that named it, so a missing template is reported there.
std::vector<std::shared_ptr<const ParsedFile>> ContentLibrary::TemplatesOf(const ParsedFile& file,
                                                                           LoadProgress* progress) {
  std::vector<std::shared_ptr<const ParsedFile>> out;
  std::set<std::string> seen;
  struct Use {
    std::string name, file;
    Place place;
  };
  std::vector<Use> queue;
  for (const auto& [name, place] : file.templateUses) queue.push_back({name, file.file, place});
  for (std::size_t i = 0; i < queue.size(); ++i) {
    // A copy, because the push_back below can reallocate the queue and leave a reference dangling.
    // The loop goes by index for the same reason.
    Use use = queue[i];
    if (!seen.insert(use.name).second) continue;
    auto t = Template(use.name, use.file, use.place, progress);
    for (const auto& [name, place] : t->templateUses) queue.push_back({name, t->file, place});
    out.push_back(std::move(t));
  }
  return out;
}

std::shared_ptr<const ParsedFile> ContentLibrary::Template(const std::string& name,
                                                           const std::string& file,
                                                           const Place& place,
                                                           LoadProgress* progress) {
  {
    // The lock covers only the lookup. Reading the file below can reach LoadAsset, which takes the
    // same mutex, so it must not be held across the parse.
    std::lock_guard lock(mutex_);
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
  }
  std::string relative = "templates/" + name + ".json";
  std::string path = Locate(relative);
  if (path.empty())
    Fail(file, place,
         "no template \"" + EchoText(name) + "\" (" + EchoText(relative) + " not found)");
  NoteRead();
  Json json = ReadJsonFile(path, relative);
  if (progress) progress->total.fetch_add(CountReferences(json));
  auto parsed = std::make_shared<ParsedFile>();
  parsed->file = relative;
  parsed->templateName = name;
  FileReader reader(*this, *parsed, progress);
  // A template is one object tree; {"objects": [tree]} is accepted as well.
  if (json.is_object() && json.contains("objects") && json.size() == 1) {
    // The wrapped form must hold one tree, because the builder treats the first object as the
    // template's root.
    const Json& list = json["objects"];
    if (!list.is_array() || list.size() != 1)
      Fail(relative, "/objects", "a template holds exactly one object tree");
    reader.ReadObject(list[0], Place() / "objects" / 0);
  } else {
    reader.ReadObject(json, Place());
  }
  reader.ResolveReferences();
  std::lock_guard lock(mutex_);
  // If two threads parsed the same template, emplace keeps the first and both return it. A failed
  // read throws before this point, so nothing is cached and a later call tries again.
  return templates_.emplace(name, std::move(parsed)).first->second;
}

std::shared_ptr<Asset> ContentLibrary::LoadAsset(const ValueDesc& desc, const std::string& path,
                                                 const std::string& file, const Place& place) {
  // The type is part of the key, so one file used as two asset types is loaded and cached once for
  // each.
  std::string key = std::string(desc.typeName) + "|" + path;
  {
    std::lock_guard lock(mutex_);
    auto it = assets_.find(key);
    if (it != assets_.end()) return it->second;
  }
  const AssetLoader* loader = registry_.FindAssetLoader(desc.typeName);
  if (loader == nullptr)
    Fail(file, place, std::string("no loader is registered for asset type ") + desc.typeName);
  std::string absolute = Locate(path);
  if (absolute.empty())
    Fail(file, place, "asset file \"" + EchoText(path) + "\" not found in the content directory");
  std::string error;
  std::shared_ptr<Asset> asset;
  NoteRead();
  // A loader may report failure by text or by throwing. Either way asset stays null, and the error
  // is raised below with the place that asked for it.
  try {
    asset = (*loader)(absolute, error);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown failure";
  }
  // The pointer alone decides: error text beside a usable asset is ignored.
  if (!asset)
    Fail(file, place,
         "cannot load asset \"" + EchoText(path) +
             "\": " + (error.empty() ? "loader failed" : EchoText(error)));
  // Set before the asset enters the cache, so no other thread can get it from there without a
  // path. A path the loader chose is kept.
  if (asset->path().empty()) asset->setPath(path);
  std::lock_guard lock(mutex_);
  // As with templates, when two threads loaded the same asset the first one stored is shared and
  // the other is dropped.
  return assets_.emplace(key, std::move(asset)).first->second;
}

void ContentLibrary::NoteRead() {
  // Reads on other threads are not counted, so the counter shows only files read on the owner
  // thread.
  if (std::this_thread::get_id() == ownerThread_) mainThreadReads_.fetch_add(1);
}

std::size_t ContentLibrary::assetCount() const {
  std::lock_guard lock(mutex_);
  return assets_.size();
}

namespace {
// Resource files have no objects, so {"ref"} cannot be used; templates and assets can.
class ResourceReader : public ValueSource {
 public:
  ResourceReader(ContentLibrary& library, std::string file)
      : library_(library), file_(std::move(file)) {}
  const std::string& file() const override { return file_; }
  bool AllowsObjectRefs() const override { return false; }
  void UseTemplate(const std::string& name, const Place& place) override {
    // No progress step here, unlike FileReader: resources are prepared without a progress object.
    if (seen_.insert(name).second) uses.emplace_back(name, place);
  }
  std::shared_ptr<Asset> UseAsset(const ValueDesc& desc, const std::string& path,
                                  const Place& place) override {
    return library_.LoadAsset(desc, path, file_, place);
  }
  std::vector<std::pair<std::string, Place>> uses;

 private:
  ContentLibrary& library_;
  std::string file_;
  std::set<std::string> seen_;
};
}  // namespace

ParsedResource ContentLibrary::PrepareResource(const std::string& path) {
  std::string relative = "resources/" + path + ".json";
  // The check is on the caller's path, before the prefix can hide its form. "ui/colors" passes and
  // is looked up as "resources/ui/colors.json".
  if (!IsSafeRelativePath(path))
    Fail(relative, "", "resource path must be a relative path inside resources/");
  std::string absolute = Locate(relative);
  if (absolute.empty())
    Fail(relative, "", "no resource at \"" + EchoText(path) + "\" (file not found)");
  NoteRead();
  Json json = ReadJsonFile(absolute, relative);
  if (!json.is_object())
    Fail(relative, "",
         "expected {\"type\": ..., \"fields\": {...}} (got " + DescribeJson(json) + ")");
  ParsedResource out;
  out.path = path;
  out.file = relative;
  // Found ahead of the key loop, since the type's description is needed to read the fields. A
  // resource without "fields" is accepted and leaves out.fields as it was created.
  auto type = json.find("type");
  if (type == json.end() || !type->is_string())
    Fail(relative, "/type", "expected a resource type name (a string)");
  out.typeName = type->get<std::string>();
  out.type = registry_.FindResource(out.typeName);
  if (out.type == nullptr)
    Fail(relative, "/type", "unknown resource type \"" + EchoText(out.typeName) + "\"");
  ResourceReader reader(*this, relative);
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() == "type") continue;
    if (it.key() != "fields")
      Fail(relative, Place() / it.key(),
           "unknown key \"" + EchoText(it.key()) + "\" (a resource has type, fields)");
    out.fields = ReadFields(*it, *out.type->desc, Place() / "fields", reader);
  }
  // TemplatesOf takes a ParsedFile, so the uses are put in an otherwise empty one. Null progress
  // means this load reports nothing and cannot be cancelled.
  ParsedFile uses;
  uses.file = relative;
  uses.templateUses = reader.uses;
  out.templates = TemplatesOf(uses, nullptr);
  return out;
}

}  // namespace tinwing::content
