#include "engine/content/scene_service.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "engine/content/content_build.h"
#include "engine/content/content_files.h"
#include "engine/content/content_json.h"
#include "engine/content/list_types.h"
#include "platform/log.h"

namespace tinwing {

using content::ContentFailure;

namespace {

// Progress reported while files are read: 0..0.9 by units of work, 0.9 once everything is read.
constexpr float kReadShare = 0.9f;

// An asynchronous scene load. The worker thread fills `prepared` (or `error`) and then sets
// `finished`; everything else is read and written on the main thread.
class AsyncSceneLoad : public SceneLoad {
 public:
  AsyncSceneLoad(std::string name, int buildIndex)
      : name_(std::move(name)), buildIndex_(buildIndex) {
    progress_.cancel = &cancel_;
  }
  ~AsyncSceneLoad() override { Join(); }

  float progress() const override {
    if (done_) return 1.0f;
    if (finished_.load(std::memory_order_acquire) && !workerFailed_) return kReadShare;
    float total = static_cast<float>(std::max(1, progress_.total.load()));
    float fraction = std::min(1.0f, static_cast<float>(progress_.done.load()) / total);
    // Just short of 0.9 until the worker has really finished.
    return std::min(kReadShare * fraction, kReadShare - 0.001f);
  }
  bool done() const override { return done_; }
  bool allowActivation() const override { return allow_; }
  void SetAllowActivation(bool allow) override { allow_ = allow; }
  bool failed() const override { return failed_; }

  // `loadedResources`: resources already built, which the worker need not read again.
  void Start(content::ContentLibrary& library, std::string file,
             std::set<std::string> loadedResources) {
    worker_ =
        std::thread([this, &library, file = std::move(file), loaded = std::move(loadedResources)] {
          try {
            prepared_ = library.PrepareSceneFile(file, &progress_);
            library.PrepareResources(*prepared_, loaded, &progress_);
            prepared_->name = name_;
            prepared_->buildIndex = buildIndex_;
          } catch (const ContentFailure& f) {
            error_ = f.Text();
            workerFailed_ = true;
          } catch (const std::exception& e) {
            error_ = file + ": " + e.what();
            workerFailed_ = true;
          }
          finished_.store(true, std::memory_order_release);
        });
  }
  void Cancel() { cancel_ = true; }
  void Join() {
    if (worker_.joinable()) worker_.join();
  }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  bool workerFailed() const { return workerFailed_; }
  const std::string& error() const { return error_; }
  content::PreparedScene& prepared() { return *prepared_; }
  void Finish(bool failed) {
    done_ = true;
    failed_ = failed;
  }

 private:
  std::string name_;
  int buildIndex_;
  content::LoadProgress progress_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  // Written by the worker before `finished_` is set, read on the main thread after.
  bool workerFailed_ = false;
  std::string error_;
  std::optional<content::PreparedScene> prepared_;
  bool allow_ = true;
  bool done_ = false;
  bool failed_ = false;
  std::thread worker_;
};

bool ParseIndex(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out = std::stoi(text);
  return true;
}

}  // namespace

class SceneServiceImpl {
 public:
  SceneServiceImpl(const TypeRegistry& registry, SceneGraph& graph, std::string contentDir,
                   std::string generatedDir)
      : library(registry, std::move(contentDir), std::move(generatedDir)), builder(graph) {}
  ~SceneServiceImpl() {
    for (auto& l : asyncLoads) l->Cancel();
    for (auto& l : asyncLoads) l->Join();
  }

  struct BuildEntry {
    std::string name;
    std::string file;
  };

  content::ContentLibrary library;
  content::ContentBuilder builder;
  std::vector<BuildEntry> build;
  std::string activeName;
  int activeIndex = -1;
  std::optional<int> pendingImmediate;
  std::deque<std::shared_ptr<AsyncSceneLoad>> asyncLoads;
  bool waitForReads = false;
  struct LoadedResource {
    std::shared_ptr<Resource> resource;
    std::string typeName;
  };
  std::map<std::string, LoadedResource> resources;  // by path, for the whole process
  std::set<std::string> reportedProblems;
  // The build scene shown before the active one, to go back to when the active one's content
  // fails; -1 when there is none (the first scene, or one not from build.json).
  int previousIndex = -1;
  bool activeFromBuild = false;
  // The first content failure of a resource loaded on first use, until the engine takes it.
  std::string firstUseError;

  std::set<std::string> LoadedResourcePaths() const {
    std::set<std::string> paths;
    for (const auto& [path, loaded] : resources) paths.insert(path);
    return paths;
  }

  // Reads a scene on this thread, with the resources its components load.
  content::PreparedScene PrepareNow(const std::function<content::PreparedScene()>& read) {
    content::PreparedScene prepared = read();
    library.PrepareResources(prepared, LoadedResourcePaths(), nullptr);
    return prepared;
  }

  // Builds a parsed resource: its templates (unless built), then its fields. Fails with the
  // resource file and the place in it.
  LoadedResource BuildResource(const content::ParsedResource& parsed) {
    for (const auto& t : parsed.templates)
      if (!builder.TemplateRoot(t->templateName)) builder.Check(*t, parsed.templates);
    builder.BuildTemplates(parsed.templates);
    LoadedResource loaded;
    loaded.resource = parsed.type->create();
    builder.FillResource(parsed, *loaded.resource);
    loaded.resource->setPath(parsed.path);
    loaded.typeName = parsed.typeName;
    return loaded;
  }

  void ReportFirstUse(const std::string& message) {
    if (firstUseError.empty()) firstUseError = message;
    ReportOnce(message);
  }

  int IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < build.size(); ++i)
      if (build[i].name == name) return static_cast<int>(i);
    return -1;
  }
  bool ValidIndex(int i) const { return i >= 0 && i < static_cast<int>(build.size()); }

  // Check, build templates, remove the old scene, build the new one. Everything that can fail
  // from the content alone fails before the old scene is touched.
  bool Activate(const content::PreparedScene& prepared, const std::function<void()>& unloadOld,
                bool fromBuild, std::string& error) {
    try {
      for (const auto& t : prepared.templates)
        if (!builder.TemplateRoot(t->templateName)) builder.Check(*t, prepared.templates);
      builder.Check(*prepared.scene, prepared.templates);
      builder.BuildTemplates(prepared.templates);
      // Kept even if the scene fails below: they are good content, and shared by every scene.
      for (const content::ParsedResource& r : prepared.resources)
        if (resources.find(r.path) == resources.end()) resources.emplace(r.path, BuildResource(r));
      builder.CheckSceneFields(*prepared.scene);
    } catch (const ContentFailure& f) {
      error = f.Text();
      return false;
    }
    if (unloadOld) unloadOld();
    previousIndex = activeFromBuild ? activeIndex : -1;
    activeFromBuild = fromBuild;
    activeName = prepared.name;
    activeIndex = prepared.buildIndex;
    try {
      builder.BuildScene(*prepared.scene);
    } catch (const ContentFailure& f) {
      // Every check ran on the dry build above; this is a component whose check depends on
      // something other than its content, and the old scene is gone by now.
      error = f.Text() + " (the scene was left empty)";
      return false;
    }
    return true;
  }

  bool Resolve(const std::string& nameOrIndex, int& index, std::string& error) const {
    if (!ParseIndex(nameOrIndex, index)) index = IndexOf(nameOrIndex);
    if (ValidIndex(index)) return true;
    error = "build.json: no scene \"" + content::EchoText(nameOrIndex) + "\" in the build; " +
            SceneList();
    return false;
  }

  // "the scenes are 0 Splash, 1 S1_MainMenu, ..." for messages about a scene that is not there.
  std::string SceneList() const {
    if (build.empty()) return "the build lists no scenes";
    std::string list = "the scenes are";
    for (std::size_t i = 0; i < build.size(); ++i)
      list += (i == 0 ? " " : ", ") + std::to_string(i) + " " + content::EchoText(build[i].name);
    return list;
  }

  std::shared_ptr<SceneLoad> StartAsync(int index) {
    if (!ValidIndex(index)) {
      LogError("scene load: no scene with build index " + std::to_string(index));
      return nullptr;
    }
    auto load = std::make_shared<AsyncSceneLoad>(build[index].name, index);
    load->Start(library, build[index].file, LoadedResourcePaths());
    asyncLoads.push_back(load);
    return load;
  }

  void ReportOnce(const std::string& message) {
    if (reportedProblems.insert(message).second) LogError(message);
  }
};

SceneService::SceneService(const TypeRegistry& registry, SceneGraph& graph, std::string contentDir,
                           std::string generatedDir)
    : impl_(std::make_unique<SceneServiceImpl>(registry, graph, std::move(contentDir),
                                               std::move(generatedDir))) {}

SceneService::~SceneService() = default;

bool SceneService::ReadBuildList(std::string& error) {
  const std::string file = "build.json";
  try {
    std::string path = impl_->library.Locate(file);
    if (path.empty())
      content::Fail(file, "",
                    "file not found in the content directory " + impl_->library.contentDir());
    content::Json json = content::ReadJsonFile(path, file);
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array())
      content::Fail(file, "", "expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    std::vector<SceneServiceImpl::BuildEntry> entries;
    const content::Json& scenes = json["scenes"];
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      std::string p = content::PointerJoin("/scenes", i);
      const content::Json& s = scenes[i];
      if (!s.is_object() || !s.contains("name") || !s.contains("file") || !s["name"].is_string() ||
          !s["file"].is_string())
        content::Fail(
            file, p, "expected {\"name\": \"S1_MainMenu\", \"file\": \"scenes/S1_MainMenu.json\"}");
      SceneServiceImpl::BuildEntry e{s["name"].get<std::string>(), s["file"].get<std::string>()};
      if (e.name.empty()) content::Fail(file, p + "/name", "expected a non-empty scene name");
      for (const auto& other : entries)
        if (other.name == e.name)
          content::Fail(file, p + "/name",
                        "duplicate scene name \"" + content::EchoText(e.name) + "\"");
      if (!content::IsSafeRelativePath(e.file))
        content::Fail(file, p + "/file",
                      "scene file must be a relative path inside the content directory");
      if (impl_->library.Locate(e.file).empty())
        content::Fail(file, p + "/file",
                      "scene file \"" + content::EchoText(e.file) + "\" not found");
      entries.push_back(std::move(e));
    }
    impl_->build = std::move(entries);
    return true;
  } catch (const ContentFailure& f) {
    error = f.Text();
    return false;
  }
}

bool SceneService::CheckInBuild(const std::string& nameOrIndex, std::string& error) const {
  int index = -1;
  return impl_->Resolve(nameOrIndex, index, error);
}

bool SceneService::LoadNow(const std::string& nameOrIndex, const std::function<void()>& unloadOld,
                           std::string& error) {
  int index = -1;
  if (!impl_->Resolve(nameOrIndex, index, error)) return false;
  try {
    content::PreparedScene prepared = impl_->PrepareNow(
        [&] { return impl_->library.PrepareSceneFile(impl_->build[index].file, nullptr); });
    prepared.name = impl_->build[index].name;
    prepared.buildIndex = index;
    return impl_->Activate(prepared, unloadOld, /*fromBuild=*/true, error);
  } catch (const ContentFailure& f) {
    error = f.Text();
    return false;
  }
}

bool SceneService::LoadFromText(const std::string& json, const std::string& name, int buildIndex,
                                const std::function<void()>& unloadOld, std::string& error) {
  try {
    content::PreparedScene prepared =
        impl_->PrepareNow([&] { return impl_->library.PrepareSceneText(json, name, nullptr); });
    prepared.name = name;
    prepared.buildIndex = buildIndex;
    return impl_->Activate(prepared, unloadOld, /*fromBuild=*/false, error);
  } catch (const ContentFailure& f) {
    error = f.Text();
    return false;
  }
}

bool SceneService::ActivatePending(const std::function<void()>& unloadOld, std::string& error) {
  error.clear();
  auto fail = [&](const std::string& message) {
    LogError("scene load failed: " + message);
    if (error.empty()) error = message;
  };
  // One scene change per frame: a second ready load waits for the next frame's end.
  if (impl_->pendingImmediate) {
    int index = *impl_->pendingImmediate;
    impl_->pendingImmediate.reset();
    std::string e;
    if (LoadNow(std::to_string(index), unloadOld, e)) return true;
    fail(e);
  }
  // Asynchronous loads activate in the order they were started; a held one keeps later ones back.
  while (!impl_->asyncLoads.empty()) {
    std::shared_ptr<AsyncSceneLoad> load = impl_->asyncLoads.front();
    if (!load->finished()) {
      // Simulated time can outrun the reader (a headless run with a fixed frame time does a
      // thousand frames in the time it reads a scene). Then a load that may activate is waited
      // for, so the scene switches at the same frame in every run.
      if (!impl_->waitForReads || !load->allowActivation()) break;
      load->Join();
    }
    if (!load->workerFailed() && !load->allowActivation()) break;
    impl_->asyncLoads.pop_front();
    load->Join();
    if (load->workerFailed()) {
      load->Finish(true);
      fail(load->error());
      continue;
    }
    std::string e;
    bool ok = impl_->Activate(load->prepared(), unloadOld, /*fromBuild=*/true, e);
    load->Finish(!ok);
    if (ok) return true;
    fail(e);
  }
  return false;
}

void SceneService::SetWaitForReads(bool wait) { impl_->waitForReads = wait; }

int SceneService::activeBuildIndex() const { return impl_->activeIndex; }
const std::string& SceneService::activeName() const { return impl_->activeName; }
int SceneService::sceneCountInBuild() const { return static_cast<int>(impl_->build.size()); }
int SceneService::BuildIndexOf(std::string_view name) const { return impl_->IndexOf(name); }

void SceneService::Load(std::string_view name) {
  int index = impl_->IndexOf(name);
  if (index < 0) {
    LogError("scene load: no scene named \"" + content::EchoText(name) + "\" in the build");
    return;
  }
  impl_->pendingImmediate = index;
}

void SceneService::Load(int buildIndex) {
  if (!impl_->ValidIndex(buildIndex)) {
    LogError("scene load: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  impl_->pendingImmediate = buildIndex;
}

std::shared_ptr<SceneLoad> SceneService::LoadAsync(std::string_view name) {
  int index = impl_->IndexOf(name);
  if (index < 0) {
    LogError("scene load: no scene named \"" + content::EchoText(name) + "\" in the build");
    return nullptr;
  }
  return impl_->StartAsync(index);
}

std::shared_ptr<SceneLoad> SceneService::LoadAsync(int buildIndex) {
  return impl_->StartAsync(buildIndex);
}

std::shared_ptr<Resource> SceneService::LoadResource(std::string_view pathView,
                                                     std::string_view expectedType) {
  std::string path(pathView);
  auto cached = impl_->resources.find(path);
  if (cached == impl_->resources.end()) {
    // Only a resource no component type declares gets here (see TypeDesc::resources): it is read
    // now, on the main thread.
    try {
      content::ParsedResource parsed = impl_->library.PrepareResource(path);
      cached = impl_->resources.emplace(path, impl_->BuildResource(parsed)).first;
    } catch (const ContentFailure& f) {
      // Not cached: a later call reads the file again, but says so only once.
      impl_->ReportFirstUse(f.Text());
      return nullptr;
    }
  }
  // The caller's cast decides; a type registered under another name may still derive from it.
  if (!expectedType.empty() && cached->second.typeName != expectedType)
    impl_->ReportFirstUse(
        content::ContentFailure{"resources/" + content::EchoText(path) + ".json", "/type",
                                "expected a " + content::EchoText(expectedType) +
                                    " resource (got a " + cached->second.typeName + ")"}
            .Text());
  return cached->second.resource;
}

bool SceneService::HasResource(std::string_view path) const {
  return impl_->resources.find(std::string(path)) != impl_->resources.end();
}

int SceneService::mainThreadReads() const { return impl_->library.mainThreadReads(); }

int SceneService::previousBuildIndex() const { return impl_->previousIndex; }

void SceneService::ForgetPreviousScene() { impl_->previousIndex = -1; }

std::string SceneService::TakeFirstUseError() { return std::exchange(impl_->firstUseError, {}); }

std::string SceneService::ContentPath(std::string_view relative) const {
  std::string r(relative);
  if (!content::IsSafeRelativePath(r)) {
    LogError("content path \"" + content::EchoText(r) +
             "\" must be a relative path inside the content directory");
    return {};
  }
  std::string found = impl_->library.Locate(r);
  return found.empty() ? impl_->library.contentDir() + "/" + r : found;
}

std::string SceneService::ListTypes() const { return ListContentTypes(impl_->library.registry()); }

}  // namespace tinwing
