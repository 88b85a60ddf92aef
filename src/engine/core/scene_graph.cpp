// Ownership, indexes and hook passes of scene objects and components.
//
// Hook lists hold every component whose class overrides the hook, in creation order. Entries are
// only ever appended while a frame runs and are taken out at the end-of-frame flush, so a pass can
// walk its list by index while hooks create or destroy things. Whether a listed component is
// called is decided per visit: enabled, its object active, started, and not being removed.
#include "engine/core/scene_graph.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/scene_copy.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/world.h"

namespace tinwing {
namespace {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// Index lists are sorted by creation index: new things are appended; reactivated ones go back in
// their place. `indexOf` reads an entry's creation index.
template <class T, class IndexOf>
[[gnu::noinline]] void InsertInPlace(std::vector<T*>& list, T* item, uint64_t index,
                                     IndexOf indexOf) {
  auto it = std::lower_bound(list.begin(), list.end(), index,
                             [indexOf](const T* a, uint64_t i) { return indexOf(a) < i; });
  list.insert(it, item);
}
template <class T, class IndexOf>
inline void InsertOrdered(std::vector<T*>& list, T* item, uint64_t index, IndexOf indexOf) {
  if (list.empty() || indexOf(list.back()) < index) [[likely]]
    list.push_back(item);
  else
    InsertInPlace(list, item, index, indexOf);
}
template <class T, class IndexOf>
void EraseOrdered(std::vector<T*>& list, T* item, uint64_t index, IndexOf indexOf) {
  auto it = std::lower_bound(list.begin(), list.end(), index,
                             [indexOf](const T* a, uint64_t i) { return indexOf(a) < i; });
  if (it != list.end() && *it == item) list.erase(it);
}

}  // namespace

struct SceneGraph::Impl {
  explicit Impl(World& w) : world(w), routines(w.time()) {}

  World& world;
  uint64_t nextCreation = 1;
  std::vector<SceneObject*> objects;            // non-template objects, creation order (owned)
  std::vector<SceneObject*> templates;          // owned
  StringMap<std::vector<SceneObject*>> byName;  // active non-template objects
  StringMap<std::vector<SceneObject*>> byTag;
  // The memory of removed components (their destructors have run), kept for the next
  // components of their type: each block holds the link to the next one and its retired handle
  // slot, so keeping one never allocates.
  struct SpareComponent {
    SpareComponent* next;
    Handled::KeptSlot slot;
  };
  static_assert(sizeof(SpareComponent) <= sizeof(Component));
  // What the graph holds per component type, found by the type's id: every component created or
  // removed comes by here.
  struct TypeEntry {
    const ComponentType* type = nullptr;
    std::vector<Component*> list;  // enabled, on active objects, creation order
    SpareComponent* spares = nullptr;
    std::size_t spareCount = 0;
    bool dirty = false;  // lost entries in the running flush (see CompactIndexes)
  };
  std::vector<std::unique_ptr<TypeEntry>> types;  // index: ComponentType::id; entries never move
  TypeEntry& EntryOf(const ComponentType& type) {
    if (type.id >= types.size()) [[unlikely]]
      types.resize(type.id + 1);
    std::unique_ptr<TypeEntry>& entry = types[type.id];
    if (!entry) [[unlikely]] {
      entry = std::make_unique<TypeEntry>();
      entry->type = &type;
    }
    return *entry;
  }
  // Changes whenever a list leaves byName or byTag, so that list pointers objects keep (see
  // SceneObject::nameList_) are looked up again.
  uint32_t indexEpoch = 1;

  std::vector<Component*> unstarted;
  std::vector<Component*> frameList, physicsList, guiList, quitList;

  int batchDepth = 0;
  std::vector<Component*> batch;
  std::vector<Component*> spareBatch;      // capacity for the next batch
  std::vector<SceneObject*> spareSubtree;  // for the next activation change

  std::vector<SceneObject*> destroyQueue;
  std::vector<Component*> componentDestroyQueue;
  std::vector<SceneObject*> flushObjects;  // scratch, keeps capacity between frames
  std::vector<Component*> flushComponents;
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> doomedObjects;
  std::vector<Component*> doomedComponents;
  // Index lists that lost entries in a flush; compacted once at its end rather than erased from
  // one by one (each erase would move the rest of a long list).
  std::vector<std::vector<SceneObject*>*> dirtyObjectLists;
  std::array<std::vector<SceneObject*>*, 32> notedLists{};  // see NoteDirty
  std::vector<TypeEntry*> dirtyTypes;
  // The hook lists that hold a removed component (its type's hook bits), and whether one was
  // never started (the start list holds it): only those lists are compacted.
  uint32_t removedHooks = 0;
  bool removedUnstarted = false;
  bool flushing = false;
  bool templateRemoved = false;  // a template object went in the running flush
  mutable std::vector<Component*> liveScratch;
  struct Delayed {
    Ref<SceneObject> object;
    double remaining = 0;
    uint64_t frame =
        0;  // frame of the call: counting starts with the next frame, as routine waits do
  };
  std::vector<Delayed> delayed;
  // Removed objects kept for reuse, with the capacity of their lists and strings: copies of the
  // same templates come and go all the time.
  std::vector<SceneObject*> spareObjects;
  // None are kept under AddressSanitizer, so a use of a removed object is still reported.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kMaxSpareObjects = 0;
#else
  static constexpr std::size_t kMaxSpareObjects = 4096;
#endif
  static constexpr std::size_t kMaxKeptNames = 1024;
  // Kept per component type; none under AddressSanitizer either.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kMaxSpareComponents = 0;
#else
  static constexpr std::size_t kMaxSpareComponents = 1024;
#endif

  RoutineScheduler routines;
  void StopRoutinesOf(const Component& c) {
    if (c.routinesStarted_) routines.StopOwner(c);
  }

  static constexpr auto ObjIndex = [](const SceneObject* o) { return o->creationIndex_; };
  static constexpr auto CompIndex = [](const Component* c) { return c->creationIndex_; };

  // --- indexes ---
  // Points the object's list pointers at the index lists of its name and tag (created empty
  // when new).
  void CacheLists(const SceneObject& o) {
    if (o.listEpoch_ == indexEpoch) return;
    o.nameList_ = &byName[o.name_];
    o.tagList_ = &byTag[o.tag_];
    o.listEpoch_ = indexEpoch;
  }
  void IndexObject(SceneObject& o) {
    bool want = !o.template_ && !o.removed_ && o.activeInHierarchy_;
    if (want != o.indexed_) {
      o.indexed_ = want;
      CacheLists(o);
      std::vector<SceneObject*>& names = *o.nameList_;
      std::vector<SceneObject*>& tags = *o.tagList_;
      if (want) {
        InsertOrdered(names, &o, o.creationIndex_, ObjIndex);
        InsertOrdered(tags, &o, o.creationIndex_, ObjIndex);
      } else {
        Unlist(byName, o.name_, names, o);
        Unlist(byTag, o.tag_, tags, o);
      }
    }
    for (auto& c : o.components_) IndexComponent(*c);
  }
  // Takes `o` out of `list`, the index list of `key` in `map`.
  void Unlist(StringMap<std::vector<SceneObject*>>& map, const std::string& key,
              std::vector<SceneObject*>& list, SceneObject& o) {
    EraseOrdered(list, &o, o.creationIndex_, ObjIndex);
    // An object switched off and on again finds its list still there.
    if (list.empty() && map.size() > kMaxKeptNames) {
      map.erase(key);
      ++indexEpoch;
    }
  }
  void IndexComponent(Component& c) {
    bool want = c.object_->indexed_ && c.enabled_ && !c.destroyed_ && !c.removed_;
    if (want == c.indexed_) return;
    c.indexed_ = want;
    auto& list = EntryOf(*c.type_).list;
    if (want)
      InsertOrdered(list, &c, c.creationIndex_, CompIndex);
    else
      EraseOrdered(list, &c, c.creationIndex_, CompIndex);
  }

  // --- enable state ---
  static bool WantsEnabled(const Component& c) {
    return c.createHookDone_ && !c.removed_ && c.enabled_ && c.object_->activeInHierarchy_ &&
           !c.object_->template_;
  }
  // Brings the enable hooks in line with the component's current state. Safe to call again from
  // inside the hooks it runs: each call moves towards whatever the state is by then.
  static void SyncEnabled(Component& c) {
    bool want = WantsEnabled(c);
    if (want && !c.enableHookDone_) {
      c.enableHookDone_ = true;
      if (c.type_->hooks & kHookEnable) c.OnEnable();
    } else if (!want && c.enableHookDone_) {
      c.enableHookDone_ = false;
      if (c.type_->hooks & kHookDisable) c.OnDisable();
    }
  }
  static bool Callable(const Component* c) {
    return c->started_ && c->enableHookDone_ && !c->destroyed_ && !c->object_->destroyed_;
  }

  void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    std::size_t begin = out.size();
    out.push_back(&root);
    for (std::size_t i = begin; i < out.size(); ++i) {
      Transform& t = out[i]->transform_;
      for (Transform* child : t.children_) out.push_back(child->object_);
    }
  }

  void ListHooks(Component& c) {
    uint32_t hooks = c.type_->hooks;
    unstarted.push_back(&c);
    if (hooks & kHookFrame) frameList.push_back(&c);
    if (hooks & kHookPhysicsStep) physicsList.push_back(&c);
    if (hooks & kHookGui) guiList.push_back(&c);
    if (hooks & kHookQuit) quitList.push_back(&c);
  }

  void RemoveFlushed(RemovedCallback cb, void* ctx);
  void MarkRemoved(Component& c) {
    c.removed_ = true;
    removedHooks |= c.type_->hooks;
    removedUnstarted |= !c.started_;
  }
  // Takes a removed object and its components out of the indexes (their lists are compacted at
  // the end of the flush) and kills every handle to them, keeping the slots for reuse (see
  // Recycle).
  void Unlink(SceneObject& o) {
    if (o.indexed_) {
      o.indexed_ = false;
      CacheLists(o);
      NoteDirty(o.nameList_);
      NoteDirty(o.tagList_);
    }
    for (auto& c : o.components_) {
      if (c->indexed_) {
        c->indexed_ = false;
        TypeEntry& entry = EntryOf(*c->type_);
        if (!entry.dirty) {
          entry.dirty = true;
          dirtyTypes.push_back(&entry);
        }
      }
      c->RetireHandle();
    }
    o.transform_.RetireHandle();
    o.RetireHandle();
  }
  // While a flush runs, index lists may still hold what it removed: finds skip those.
  static SceneObject* FirstLive(const std::vector<SceneObject*>& list) {
    for (SceneObject* o : list)
      if (!o->removed_) return o;
    return nullptr;
  }
  static bool Live(const SceneObject* o) { return !o->removed_; }
  static bool Live(const Component* c) { return !c->removed_; }
  // Notes a name or tag list to compact. Copies of one template go together and dirty the same
  // few lists over and over: a list found in a small table of lists already noted (one place per
  // list, by its address) is not noted again, so the sort in CompactIndexes sees a handful of
  // lists rather than one entry per removed object. Two lists sharing a place may both be noted
  // twice; the sort sorts that out.
  void NoteDirty(std::vector<SceneObject*>* list) {
    auto*& seen = notedLists[(reinterpret_cast<uintptr_t>(list) >> 5) % notedLists.size()];
    if (seen == list) return;
    seen = list;
    dirtyObjectLists.push_back(list);
  }
  template <class T>
  static void EraseRemoved(std::vector<T*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const T* x) { return x->removed_; }),
               list.end());
  }
  void CompactIndexes() {
    auto& lists = dirtyObjectLists;
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (auto* list : lists) EraseRemoved(*list);
    lists.clear();
    notedLists.fill(nullptr);
    for (TypeEntry* entry : dirtyTypes) {
      EraseRemoved(entry->list);
      entry->dirty = false;
    }
    dirtyTypes.clear();
    // Empty lists stay for names and tags that come back (copies of the same templates come and
    // go); only a map grown large with names that never return is swept.
    for (auto* map : {&byName, &byTag})
      if (map->size() > kMaxKeptNames) {
        ++indexEpoch;
        for (auto it = map->begin(); it != map->end();)
          it = it->second.empty() ? map->erase(it) : std::next(it);
      }
  }
  // Ends a removed component (handles retired, out of every list): its destructor runs now, as a
  // delete would run it, and its memory and handle slot are kept for the next component of its
  // type, or freed when enough are kept.
  void EndComponent(Component* c) {
    TypeEntry& entry = EntryOf(*c->type_);
    if (entry.spareCount >= kMaxSpareComponents || entry.type->createAt == nullptr) {
      delete c;
      return;
    }
    const Handled::KeptSlot slot = c->TakeRetiredSlot();
    c->~Component();
    entry.spares = ::new (static_cast<void*>(c)) SpareComponent{entry.spares, slot};
    ++entry.spareCount;
  }
  void EndComponents(SceneObject& o) {
    for (auto& c : o.components_) EndComponent(c.release());
    o.components_.clear();
  }
  // A new component of `type`: in a removed one's memory when one is kept.
  Component* TakeComponent(TypeEntry& entry) {
    const ComponentType& type = *entry.type;
    SpareComponent* spare = entry.spares;
    if (spare == nullptr) return type.create();
    entry.spares = spare->next;
    --entry.spareCount;
    Handled::HandOverSlot(spare->slot);
    return type.createAt(spare);
  }
  void FreeSpareComponents() {
    for (auto& entry : types) {
      if (!entry) continue;
      while (SpareComponent* spare = entry->spares) {
        entry->spares = spare->next;
        Handled::ReleaseKeptSlot(spare->slot);
        Handled::operator delete(spare, entry->type->size);
      }
      entry->spareCount = 0;
    }
  }

  // Takes a removed object (handles released, out of every list) apart for reuse: its components
  // go as they would with the object, then it is as a new object would be.
  void Recycle(SceneObject* o) {
    EndComponents(*o);
    if (spareObjects.size() >= kMaxSpareObjects) {
      delete o;
      return;
    }
    // Name and tag stay: the next object made here sets both (a copy of the same template finds
    // them already right).
    o->listEpoch_ = 0;
    o->activeSelf_ = o->activeInHierarchy_ = true;
    o->destroyed_ = o->template_ = o->indexed_ = o->removed_ = false;
    o->creationIndex_ = 0;
    Transform& t = o->transform_;
    t.parent_ = nullptr;
    t.children_.clear();
    t.localPosition_ = Vec3();
    t.localRotation_ = Quat();
    t.localScale_ = Vec3::One();
    t.changeCount_ = 0;
    spareObjects.push_back(o);
  }
  SceneObject* TakeObject() {
    if (spareObjects.empty()) return new SceneObject();
    SceneObject* o = spareObjects.back();
    spareObjects.pop_back();
    o->AcquireHandle();
    o->transform_.AcquireHandle();
    return o;
  }
  // Links a new object into the graph: under `parent` (a root when null), indexed.
  void Place(SceneGraph& graph, SceneObject& o, Transform* parent, bool asTemplate) {
    o.world_ = &world;
    o.graph_ = &graph;
    o.creationIndex_ = nextCreation++;
    o.template_ = asTemplate || (parent != nullptr && parent->object_->template_);
    if (parent != nullptr) {
      o.transform_.parent_ = parent;
      parent->children_.push_back(&o.transform_);
    }
    o.activeInHierarchy_ =
        o.activeSelf_ && (parent == nullptr || parent->object_->activeInHierarchy_);
    (o.template_ ? templates : objects).push_back(&o);
    // Newest of all, so it goes at the end of its name's and tag's lists; it has no component yet.
    if (!o.template_ && o.activeInHierarchy_) {
      o.indexed_ = true;
      CacheLists(o);
      o.nameList_->push_back(&o);
      o.tagList_->push_back(&o);
    }
  }
};

SceneGraph::SceneGraph(World& world) : impl_(std::make_unique<Impl>(world)) {}

SceneGraph::~SceneGraph() {
  // Teardown without hooks: the engine clears the scene (with hooks) before it gets here.
  for (SceneObject* o : impl_->objects) delete o;
  for (SceneObject* o : impl_->templates) delete o;
  for (SceneObject* o : impl_->spareObjects) delete o;
  impl_->FreeSpareComponents();
}

// --- creation ---

SceneObject& SceneGraph::NewObject(std::string name, Transform* parent, bool asTemplate) {
  Impl& m = *impl_;
  SceneObject* o = m.TakeObject();
  o->name_ = std::move(name);
  if (o->tag_ != "Untagged") o->tag_ = "Untagged";
  m.Place(*this, *o, parent, asTemplate);
  return *o;
}

SceneObject& SceneGraph::NewObjectLike(const SceneObject& original, Transform* parent,
                                       bool asTemplate) {
  Impl& m = *impl_;
  SceneObject* o = m.TakeObject();
  // Assigned, so that a recycled object's strings keep their capacity; a recycled copy of the
  // same template has them already.
  if (o->name_ != original.name_) o->name_ = original.name_;
  if (o->tag_ != original.tag_) o->tag_ = original.tag_;
  m.CacheLists(original);
  o->nameList_ = original.nameList_;
  o->tagList_ = original.tagList_;
  o->listEpoch_ = original.listEpoch_;
  const Transform& from = original.transform_;
  Transform& to = o->transform_;
  to.localPosition_ = from.localPosition_;
  to.localRotation_ = from.localRotation_;  // already normalised
  to.localScale_ = from.localScale_;
  // Switched off from the start when the original is: its parts are then never indexed only to
  // be taken out again.
  o->activeSelf_ = original.activeSelf_;
  m.Place(*this, *o, parent, asTemplate);
  to.Touched();
  return *o;
}

Component* SceneGraph::NewComponent(SceneObject& object, const ComponentType& type) {
  Impl& m = *impl_;
  assert(type.create != nullptr && "component type cannot be created (abstract)");
  if (type.create == nullptr) return nullptr;
  Impl::TypeEntry& entry = m.EntryOf(type);
  Component* c = m.TakeComponent(entry);
  c->object_ = &object;
  c->type_ = &type;
  c->creationIndex_ = m.nextCreation++;
  object.components_.emplace_back(c);
  if (object.template_) return c;
  m.ListHooks(*c);
  // Indexed at once when its object is (a new component is enabled and not destroyed); newest,
  // so it goes at the end of its type's list.
  if (object.indexed_) {
    c->indexed_ = true;
    entry.list.push_back(c);
  }
  if (m.batchDepth > 0) {
    m.batch.push_back(c);
  } else {
    c->createHookDone_ = true;
    if (c->type_->hooks & kHookCreate) c->OnCreate();
    Impl::SyncEnabled(*c);
  }
  return c;
}

void SceneGraph::ReserveParts(SceneObject& object, std::size_t components, std::size_t children) {
  object.components_.reserve(components);
  object.transform_.children_.reserve(children);
}

void SceneGraph::BeginBatch() { ++impl_->batchDepth; }

void SceneGraph::EndBatch() {
  Impl& m = *impl_;
  assert(m.batchDepth > 0);
  if (--m.batchDepth > 0) return;
  // Taken out, so that hooks below may open batches of their own; the buffer is kept for the
  // next batch.
  std::vector<Component*> created = std::move(m.spareBatch);
  created.clear();
  created.swap(m.batch);
  // What was destroyed before the batch ended (a build that failed half-way) never runs a hook.
  auto skipped = [](const Component* c) {
    return c->removed_ || c->destroyed_ || c->object_->destroyed_;
  };
  for (Component* c : created) {
    if (skipped(c)) continue;
    c->createHookDone_ = true;
    if (c->type_->hooks & kHookCreate) c->OnCreate();
  }
  for (Component* c : created)
    if (!skipped(c)) Impl::SyncEnabled(*c);
  created.clear();
  m.spareBatch = std::move(created);
}

SceneObject& SceneGraph::Copy(const SceneObject& original, Transform* parent, bool asTemplate) {
  BeginBatch();
  SceneObject& copy = CopyHierarchy(*this, original, parent, asTemplate);
  EndBatch();
  return copy;
}

// --- finding ---

SceneObject* SceneGraph::FindByName(std::string_view name) const {
  auto it = impl_->byName.find(name);
  if (it == impl_->byName.end()) return nullptr;
  return impl_->flushing ? Impl::FirstLive(it->second)
                         : (it->second.empty() ? nullptr : it->second.front());
}

SceneObject* SceneGraph::FindByTag(std::string_view tag) const {
  auto it = impl_->byTag.find(tag);
  if (it == impl_->byTag.end()) return nullptr;
  return impl_->flushing ? Impl::FirstLive(it->second)
                         : (it->second.empty() ? nullptr : it->second.front());
}

void SceneGraph::FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  auto it = impl_->byTag.find(tag);
  if (it == impl_->byTag.end()) return;
  for (SceneObject* o : it->second)
    if (Impl::Live(o)) out.push_back(o);
}

const std::vector<Component*>& SceneGraph::ComponentsOfType(const ComponentType& type) const {
  static const std::vector<Component*> kNone;
  const auto& types = impl_->types;
  if (type.id >= types.size() || !types[type.id]) return kNone;
  const std::vector<Component*>& list = types[type.id]->list;
  if (!impl_->flushing) return list;
  impl_->liveScratch.clear();
  for (Component* c : list)
    if (Impl::Live(c)) impl_->liveScratch.push_back(c);
  return impl_->liveScratch;
}

std::size_t SceneGraph::objectCount() const { return impl_->objects.size(); }

void SceneGraph::Roots(std::vector<SceneObject*>& out) const {
  for (SceneObject* o : impl_->objects)
    if (o->transform_.parent_ == nullptr && !o->removed_) out.push_back(o);
}

void SceneGraph::ActiveObjects(std::vector<SceneObject*>& out) const {
  for (SceneObject* o : impl_->objects)
    if (o->activeInHierarchy_ && !o->destroyed_ && !o->removed_) out.push_back(o);
}

// --- activation ---

void SceneGraph::OnActiveChanged(SceneObject& object) {
  Impl& m = *impl_;
  Transform* parent = object.transform_.parent_;
  bool now = object.activeSelf_ && (parent == nullptr || parent->object_->activeInHierarchy_);
  if (now == object.activeInHierarchy_) return;  // nothing below can change either
  // The hooks below may change activation again: this call owns the buffer until it is done.
  std::vector<SceneObject*> changed = std::move(m.spareSubtree);
  changed.clear();
  m.CollectSubtree(object, changed);
  for (SceneObject* o : changed) {
    Transform* p = o->transform_.parent_;
    o->activeInHierarchy_ = o->activeSelf_ && (p == nullptr || p->object_->activeInHierarchy_);
    m.IndexObject(*o);
    if (!o->activeInHierarchy_)
      for (auto& c : o->components_) m.StopRoutinesOf(*c);
  }
  if (!object.template_)
    for (SceneObject* o : changed)
      for (std::size_t i = 0; i < o->components_.size(); ++i) Impl::SyncEnabled(*o->components_[i]);
  changed.clear();
  m.spareSubtree = std::move(changed);
}

void SceneGraph::OnEnabledChanged(Component& component) {
  impl_->IndexComponent(component);
  Impl::SyncEnabled(component);
}

void SceneGraph::Rename(SceneObject& object, std::string name) {
  Impl& m = *impl_;
  if (object.indexed_) {
    m.CacheLists(object);
    m.Unlist(m.byName, object.name_, *object.nameList_, object);
  }
  object.name_ = std::move(name);
  object.listEpoch_ = 0;
  if (object.indexed_) {
    m.CacheLists(object);
    InsertOrdered(*object.nameList_, &object, object.creationIndex_, Impl::ObjIndex);
  }
}

void SceneGraph::Retag(SceneObject& object, std::string tag) {
  Impl& m = *impl_;
  if (tag.empty()) tag = "Untagged";
  if (object.indexed_) {
    m.CacheLists(object);
    m.Unlist(m.byTag, object.tag_, *object.tagList_, object);
  }
  object.tag_ = std::move(tag);
  object.listEpoch_ = 0;
  if (object.indexed_) {
    m.CacheLists(object);
    InsertOrdered(*object.tagList_, &object, object.creationIndex_, Impl::ObjIndex);
  }
}

// --- frame passes ---

void SceneGraph::RunStarts() {
  auto& list = impl_->unstarted;
  std::size_t keep = 0;
  // Components created by an OnStart are appended and started in this same pass.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c->enableHookDone_ && !c->destroyed_ && !c->object_->destroyed_) {
      c->started_ = true;
      if (c->type_->hooks & kHookStart) c->OnStart();
      continue;
    }
    list[keep++] = c;
  }
  list.resize(keep);
}

void SceneGraph::RunPhysicsStepHooks() {
  auto& list = impl_->physicsList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Impl::Callable(list[i])) list[i]->OnPhysicsStep();
}

void SceneGraph::RunFrameHooks() {
  auto& list = impl_->frameList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Impl::Callable(list[i])) list[i]->OnFrame();
}

void SceneGraph::RunGuiHooks() {
  auto& list = impl_->guiList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Impl::Callable(list[i])) list[i]->OnGui();
}

void SceneGraph::RunQuitHooks() {
  auto& list = impl_->quitList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c->enableHookDone_ && !c->removed_) c->OnQuit();
  }
}

void SceneGraph::RunRoutines(float scaledDt) { impl_->routines.Tick(scaledDt); }

RoutineScheduler& SceneGraph::routines() { return impl_->routines; }

// --- removal ---

void SceneGraph::Destroy(SceneObject& object, float delay) {
  Impl& m = *impl_;
  if (object.destroyed_ || object.removed_) return;
  if (delay > 0) {
    m.delayed.push_back({Ref<SceneObject>(object), delay, m.world.time().frameCount()});
    return;
  }
  // Every object of the hierarchy is queued, so a child moved elsewhere before the end of the
  // frame still goes.
  std::size_t begin = m.destroyQueue.size();
  m.CollectSubtree(object, m.destroyQueue);
  for (std::size_t i = begin; i < m.destroyQueue.size(); ++i) m.destroyQueue[i]->destroyed_ = true;
}

void SceneGraph::Destroy(Component& component) {
  Impl& m = *impl_;
  if (component.destroyed_ || component.removed_ || component.object_->template_) return;
  component.destroyed_ = true;
  m.IndexComponent(component);
  m.componentDestroyQueue.push_back(&component);
}

void SceneGraph::DiscardTemplate(SceneObject& root) {
  Impl& m = *impl_;
  assert(root.template_ && "only templates are discarded without hooks");
  if (root.removed_) return;
  if (Transform* p = root.transform_.parent_) {
    auto& kids = p->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), &root.transform_), kids.end());
    root.transform_.parent_ = nullptr;
  }
  std::vector<SceneObject*> subtree;
  m.CollectSubtree(root, subtree);
  for (SceneObject* o : subtree) {
    o->removed_ = o->destroyed_ = true;
    for (auto& c : o->components_) c->removed_ = true;
    m.Unlink(*o);
  }
  auto removed = [](const SceneObject* o) { return o->removed_; };
  m.templates.erase(std::remove_if(m.templates.begin(), m.templates.end(), removed),
                    m.templates.end());
  for (SceneObject* o : subtree) delete o;
}

void SceneGraph::TickDelayedDestroys(float dt) {
  Impl& m = *impl_;
  const uint64_t frame = m.world.time().frameCount();
  std::size_t keep = 0;
  for (std::size_t i = 0; i < m.delayed.size(); ++i) {
    Impl::Delayed d = m.delayed[i];
    if (!d.object) continue;
    if (d.frame < frame) {
      d.remaining -= dt;
      if (d.remaining <= RoutineScheduler::kWaitTolerance) {
        Destroy(*d.object, 0);
        continue;
      }
    }
    m.delayed[keep++] = d;
  }
  m.delayed.resize(keep);
}

void SceneGraph::Impl::RemoveFlushed(RemovedCallback cb, void* ctx) {
  flushing = true;
  // Hooks run below may destroy more; keep going until nothing is queued.
  while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
    flushComponents.swap(componentDestroyQueue);
    for (Component* c : flushComponents) {
      if (c->removed_ || c->object_->destroyed_) continue;  // goes with its object
      MarkRemoved(*c);
      SyncEnabled(*c);
      if (c->createHookDone_ && (c->type_->hooks & kHookDestroy)) c->OnDestroy();
      StopRoutinesOf(*c);
      IndexComponent(*c);
      c->RetireHandle();
      doomedComponents.push_back(c);
    }
    flushComponents.clear();

    flushObjects.swap(destroyQueue);
    for (SceneObject* root : flushObjects) {
      if (root->removed_) continue;
      subtree.clear();
      CollectSubtree(*root, subtree);
      for (SceneObject* o : subtree) {
        o->removed_ = true;
        o->destroyed_ = true;
        for (auto& c : o->components_) MarkRemoved(*c);
      }
      for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) SyncEnabled(*o->components_[i]);
      // A removed component cannot start a routine, so its own are stopped right after its
      // OnDestroy.
      for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
          Component& c = *o->components_[i];
          if (c.createHookDone_ && (c.type_->hooks & kHookDestroy)) c.OnDestroy();
          StopRoutinesOf(c);
        }
      cb(ctx, subtree);
      for (SceneObject* o : subtree) {
        if (Transform* p = o->transform_.parent_) {
          auto& kids = p->children_;
          kids.erase(std::remove(kids.begin(), kids.end(), &o->transform_), kids.end());
          o->transform_.parent_ = nullptr;
        }
        Unlink(*o);
        templateRemoved |= o->template_;
        doomedObjects.push_back(o);
      }
    }
    flushObjects.clear();
  }
  flushing = false;
  if (doomedObjects.empty() && doomedComponents.empty()) return;

  CompactIndexes();
  if (removedUnstarted) EraseRemoved(unstarted);
  if (removedHooks & kHookFrame) EraseRemoved(frameList);
  if (removedHooks & kHookPhysicsStep) EraseRemoved(physicsList);
  if (removedHooks & kHookGui) EraseRemoved(guiList);
  if (removedHooks & kHookQuit) EraseRemoved(quitList);
  removedHooks = 0;
  removedUnstarted = false;
  auto removed = [](const SceneObject* o) { return o->removed_; };
  objects.erase(std::remove_if(objects.begin(), objects.end(), removed), objects.end());
  if (templateRemoved)
    templates.erase(std::remove_if(templates.begin(), templates.end(), removed), templates.end());
  templateRemoved = false;
  for (Component* c : doomedComponents) {
    auto& comps = c->object_->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    if (it != comps.end()) {
      EndComponent(it->release());
      comps.erase(it);
    }
  }
  doomedComponents.clear();
  for (SceneObject* o : doomedObjects) Recycle(o);
  doomedObjects.clear();
}

void SceneGraph::FlushDestroyedImpl(RemovedCallback cb, void* ctx) {
  impl_->RemoveFlushed(cb, ctx);
}

void SceneGraph::ClearSceneImpl(RemovedCallback cb, void* ctx) {
  Impl& m = *impl_;
  m.delayed.clear();
  // OnDestroy hooks may create objects; those go too, within reason.
  for (int round = 0; round < 8 && !m.objects.empty(); ++round) {
    std::vector<SceneObject*> roots;
    Roots(roots);
    for (SceneObject* r : roots) {
      if (r->destroyed_) {
        // Already queued; make sure it is still in the queue after an earlier flush.
        m.destroyQueue.push_back(r);
      } else {
        Destroy(*r, 0);
      }
    }
    m.RemoveFlushed(cb, ctx);
  }
  if (!m.objects.empty())
    LogWarning("scene change: objects created while the old scene was removed were kept");
}

}  // namespace tinwing
