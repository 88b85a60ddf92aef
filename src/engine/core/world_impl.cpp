#include "engine/core/world_impl.h"

#include <algorithm>
#include <cassert>

#include "platform/log.h"

namespace tinwing {

namespace {
// Worlds alive, oldest first. The newest is the current one; when it goes, the one before it
// (a test's outer engine, say) is current again.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
// LiveWorlds().back(), kept apart because the game's singletons ask for it often.
World* currentWorld = nullptr;
}  // namespace

World& World::Current() {
  assert(currentWorld != nullptr && "no world is running");
  return *currentWorld;
}

bool World::HasCurrent() { return currentWorld != nullptr; }

WorldImpl::WorldImpl() : graph_(*this) {
  LiveWorlds().push_back(this);
  currentWorld = this;
}

WorldImpl::~WorldImpl() {
  auto& worlds = LiveWorlds();
  worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
  currentWorld = worlds.empty() ? nullptr : worlds.back();
}

SceneObject& WorldImpl::CreateObject(std::string_view name) {
  return graph_.NewObject(std::string(name));
}

SceneObject* WorldImpl::Find(std::string_view name) const { return graph_.FindByName(name); }

SceneObject* WorldImpl::FindWithTag(std::string_view tag) const { return graph_.FindByTag(tag); }

void WorldImpl::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  graph_.FindAllByTag(tag, out);
}

const std::vector<Component*>& WorldImpl::FindComponentsOf(const ComponentType& type) const {
  return graph_.ComponentsOfType(type);
}

SceneObject& WorldImpl::Copy(const SceneObject& original, Vec3 position, Quat rotation,
                             Transform* parent) {
  // One batch around copy and placement, so the copy's creation hooks see where it stands.
  graph_.BeginBatch();
  SceneObject& copy = graph_.Copy(original, parent, false);
  copy.transform().SetPositionAndRotation(position, rotation);
  graph_.EndBatch();
  return copy;
}

SceneObject& WorldImpl::Copy(const SceneObject& original, Transform* parent) {
  return graph_.Copy(original, parent, false);
}

void WorldImpl::Destroy(SceneObject& object, float delay) {
  // Templates belong to the loaded content and serve every later copy.
  if (object.templateObject()) {
    LogWarning("Destroy: '" + object.name() + "' is a template and stays");
    return;
  }
  graph_.Destroy(object, delay);
}

void WorldImpl::Destroy(Component& component) { graph_.Destroy(component); }

std::size_t WorldImpl::objectCount() const { return graph_.objectCount(); }

void WorldImpl::FindAllActive(std::vector<SceneObject*>& out) const { graph_.ActiveObjects(out); }

SceneLoader& WorldImpl::scenes() {
  assert(scenes_ != nullptr && "scenes are available after Engine::Init");
  return *scenes_;
}

PreferenceStore& WorldImpl::store() {
  assert(store_ != nullptr);
  return *store_;
}

Application& WorldImpl::app() {
  assert(app_ != nullptr);
  return *app_;
}

Resources& WorldImpl::resources() {
  assert(resources_ != nullptr && "resources are available after Engine::Init");
  return *resources_;
}

void* WorldImpl::FindSubsystem(std::type_index type) const {
  for (const auto& [t, p] : subsystems_)
    if (t == type) return p;
  return nullptr;
}

}  // namespace tinwing
