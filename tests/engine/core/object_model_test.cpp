// Objects, hooks and handles: the order of hooks across frames, what happens to objects created,
// enabled and destroyed from inside hooks, existence tests, copies and finding.
#include <memory>

#include "engine/core/core_fixture.h"

namespace tinwing::test {
namespace {

using Log = std::vector<std::string>;

TEST_F(CoreTest, HooksFollowTheFrameOrderInCreationOrder) {
  world().time().SetFixedDeltaTime(0.02f);
  Recorded("A");
  Recorded("B");
  EXPECT_EQ(TakeLog(), (Log{"A.create", "A.enable", "B.create", "B.enable"}));
  Frame(0.02f);  // exactly one physics step
  EXPECT_EQ(TakeLog(), (Log{"A.start", "B.start", "A.step", "B.step", "A.frame", "B.frame", "A.gui",
                            "B.gui"}));
  Frame(0.02f);
  EXPECT_EQ(TakeLog(), (Log{"A.step", "B.step", "A.frame", "B.frame", "A.gui", "B.gui"}));
}

TEST_F(CoreTest, ObjectsMadeInsideHooksStartBeforeTheirFirstFrame) {
  Recorder& a = Recorded("A");
  Recorded("B");
  Frame();
  TakeLog();
  // A copy made in A's frame hook: created and enabled at once, no frame, gui or step until it
  // has started, and it starts in the next frame's start pass.
  SceneObject* copy = nullptr;
  a.onFrame = [&](Recorder& self) {
    if (copy == nullptr)
      copy = &self.world().Copy(self.world().Find("B")->transform().object(), nullptr);
  };
  Frame();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TakeLog(), (Log{"A.frame", "B.create", "B.enable", "B.frame", "A.gui", "B.gui"}));
  Frame();
  EXPECT_EQ(TakeLog(),
            (Log{"B.start", "A.frame", "B.frame", "B.frame", "A.gui", "B.gui", "B.gui"}));
}

TEST_F(CoreTest, EnablingAndDestroyingInsideHooksTakeEffectAsDocumented) {
  Recorder& a = Recorded("A");
  Recorder& b = Recorded("B");
  Recorder& c = Recorded("C");
  c.SetEnabled(false);
  Frame();
  EXPECT_FALSE(c.started());
  TakeLog();

  Ref<SceneObject> bRef(b.object());
  bool once = true;
  a.onFrame = [&](Recorder&) {
    if (!std::exchange(once, false)) return;
    c.SetEnabled(true);           // OnEnable at once, OnStart next frame
    world().Destroy(b.object());  // stays, handle true, until the end of the frame
    EXPECT_TRUE(bRef);
  };
  Frame();
  // B is marked, so it is not called again; it goes at the end of the frame.
  EXPECT_EQ(TakeLog(), (Log{"A.frame", "C.enable", "A.gui", "B.disable", "B.destroy"}));
  EXPECT_FALSE(bRef);
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"C.start", "A.frame", "C.frame", "A.gui", "C.gui"}));
}

TEST_F(CoreTest, ExistenceTestTurnsFalseAtTheEndOfTheFrame) {
  Recorder& parent = Recorded("Parent");
  Recorder& child = Recorded("Child", &parent.transform());
  Ref<SceneObject> parentRef(parent.object());
  Ref<Transform> childPlacement(child.transform());
  Ref<Recorder> childComponent(child);
  Frame();

  world().Destroy(parent.object());
  EXPECT_TRUE(parentRef);
  EXPECT_TRUE(childComponent);
  EXPECT_TRUE(parentRef->destroyed());
  EXPECT_EQ(world().Find("Child"),
            &child.object());  // still in the scene until the end of the frame
  Frame();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childPlacement);
  EXPECT_FALSE(childComponent);
  EXPECT_EQ(childComponent.get(), nullptr);
  EXPECT_EQ(world().Find("Child"), nullptr);
  EXPECT_EQ(world().objectCount(), 0u);

  // A component destroyed alone goes the same way; its object stays.
  SceneObject& keeper = graph().NewObject("Keeper");
  Ref<Plain> plain(keeper.Add<Plain>());
  world().Destroy(*plain);
  EXPECT_TRUE(plain);
  EXPECT_EQ(keeper.Get<Plain>(), nullptr);
  Frame();
  EXPECT_FALSE(plain);
  EXPECT_TRUE(keeper.components().empty());
}

// Removed objects are reused for new ones: the new object starts as any new object does, and
// handles to the removed one, its placement and its components stay false.
TEST_F(CoreTest, AnObjectMadeFromARemovedOnesMemoryStartsFresh) {
  Recorder& old = Recorded("Old");
  SceneObject& oldChild = graph().NewObject("OldChild", &old.transform());
  old.object().SetTag("Enemy");
  old.transform().SetLocalPosition({1, 2, 3});
  old.transform().SetLocalScale({2, 2, 2});
  old.transform().SetLocalEulerAngles({0, 90, 0});
  Ref<SceneObject> oldRef(old.object());
  Ref<Transform> oldPlacement(old.transform());
  Ref<Recorder> oldComponent(old);
  Ref<SceneObject> oldChildRef(oldChild);
  const SceneObject* oldAddress = &old.object();
  Frame();
  const uint32_t liveBefore = handles::LiveCount();
  world().Destroy(old.object());
  Frame();
  // Two objects, their placements and a component are gone.
  EXPECT_EQ(handles::LiveCount(), liveBefore - 5);

  // Two objects ask for memory: one of them gets the removed parent's or child's.
  SceneObject& a = graph().NewObject("A");
  SceneObject& b = graph().NewObject("B", &a.transform());
  EXPECT_EQ(handles::LiveCount(), liveBefore - 1);
  for (SceneObject* o : {&a, &b}) {
    EXPECT_EQ(o->tag(), "Untagged");
    EXPECT_TRUE(o->activeSelf());
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_FALSE(o->destroyed());
    EXPECT_FALSE(o->templateObject());
    EXPECT_TRUE(o->components().empty());
    EXPECT_EQ(o->transform().localPosition(), Vec3());
    EXPECT_EQ(o->transform().localRotation(), Quat::Identity());
    EXPECT_EQ(o->transform().localScale(), Vec3::One());
    EXPECT_TRUE(Ref<SceneObject>(*o));
    EXPECT_TRUE(Ref<Transform>(o->transform()));
  }
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(a.transform().childCount(), 1u);
  EXPECT_EQ(b.transform().parent(), &a.transform());
  EXPECT_EQ(b.transform().childCount(), 0u);
#if !defined(__SANITIZE_ADDRESS__)  // nothing is recycled under AddressSanitizer
  EXPECT_TRUE(&a == oldAddress || &b == oldAddress) << "the removed object's memory is reused";
#else
  (void)oldAddress;
#endif
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(oldPlacement);
  EXPECT_FALSE(oldComponent);
  EXPECT_FALSE(oldChildRef);
  EXPECT_EQ(world().Find("Old"), nullptr);
  EXPECT_EQ(world().Find("A"), &a);
  EXPECT_EQ(world().Find("B"), &b);
  EXPECT_EQ(world().FindWithTag("Enemy"), nullptr);
  EXPECT_EQ(world().objectCount(), 2u);
}

// Removed components leave their memory and handle slots to the next components of their type:
// the removed one's destructor runs at its removal, and the new one starts as any new component.
struct Holder : Component {
  static constexpr const char* kTypeName = "TestHolder";
  std::shared_ptr<int> held;
  int value = 7;
  int hooks = 0;
  void OnCreate() override { ++hooks; }
  void OnEnable() override { ++hooks; }
};

TEST_F(CoreTest, AComponentMadeFromARemovedOnesMemoryStartsFresh) {
  for (const bool withObject : {false, true}) {
    SCOPED_TRACE(withObject ? "removed with its object" : "removed on its own");
    auto resource = std::make_shared<int>(1);
    SceneObject& owner = graph().NewObject("Owner");
    Holder& old = *owner.Add<Holder>();
    old.held = resource;
    old.value = 99;
    Ref<Holder> oldRef(old);
    Frame();
    const uint32_t liveBefore = handles::LiveCount();
    if (withObject)
      world().Destroy(owner);
    else
      world().Destroy(old);
    Frame();
    EXPECT_EQ(resource.use_count(), 1) << "the removed component's destructor ran";
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(handles::LiveCount(), liveBefore - (withObject ? 3 : 1));

    SceneObject& next = graph().NewObject("Next");
    Holder& fresh = *next.Add<Holder>();
    EXPECT_EQ(fresh.held, nullptr);
    EXPECT_EQ(fresh.value, 7);
    EXPECT_EQ(fresh.hooks, 2) << "created and enabled as a new component";
    EXPECT_FALSE(fresh.started());
    EXPECT_EQ(&fresh.object(), &next);
    EXPECT_TRUE(Ref<Holder>(fresh));
    EXPECT_FALSE(oldRef) << "a handle to the removed one stays false";
    Frame();
    EXPECT_TRUE(fresh.started());
    EXPECT_EQ(world().FindComponent<Holder>(), &fresh);
    world().Destroy(next);
    if (!withObject) world().Destroy(owner);
    Frame();
  }
}

// Counts its start and frame hooks.
struct Starter : Component {
  static constexpr const char* kTypeName = "TestStarter";
  int starts = 0;
  int frames = 0;
  void OnStart() override { ++starts; }
  void OnFrame() override { ++frames; }
};

// A component removed before it ever started (its object was switched off) leaves the list of
// components waiting to start: the one made next in its memory starts once.
TEST_F(CoreTest, AComponentRemovedBeforeItStartedLeavesNoTrace) {
  SceneObject& hidden = graph().NewObject("Hidden");
  hidden.SetActive(false);
  hidden.Add<Starter>();
  Frame();
  world().Destroy(hidden);
  Frame();
  Starter& fresh = *graph().NewObject("Next").Add<Starter>();
  Frame();
  Frame();
  EXPECT_EQ(fresh.starts, 1);
  EXPECT_EQ(fresh.frames, 2);
}

// A delayed destroy counts game time from the frame after the call.
TEST_F(CoreTest, DelayedDestroyRemovesAfterGameTime) {
  struct Case {
    float fps, delay, timeScale;
    int framesAlive;  // frames after the call that still see the object
  };
  for (Case k : {Case{60, 0.5f, 1, 29}, Case{30, 1.0f, 1, 29}, Case{60, 0.5f, 0.5f, 59}}) {
    SceneObject& o = graph().NewObject("Doomed");
    Ref<SceneObject> ref(o);
    world().time().SetTimeScale(k.timeScale);
    world().Destroy(o, k.delay);
    int alive = 0;
    for (int i = 0; i < 1000 && ref; ++i) {
      Frame(1.0f / k.fps);
      if (ref) ++alive;
    }
    EXPECT_EQ(alive, k.framesAlive)
        << k.fps << " fps, delay " << k.delay << ", scale " << k.timeScale;
  }
  world().time().SetTimeScale(0);
  SceneObject& paused = graph().NewObject("Paused");
  Ref<SceneObject> ref(paused);
  world().Destroy(paused, 0.1f);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(ref) << "a paused game holds delayed destroys";
}

struct Inner {
  static constexpr const char* kTypeName = "TestInner";
  Ref<SceneObject> target;
  std::vector<Ref<Transform>> placements;
  static void Describe(TypeBuilder<Inner>& b) {
    b.Field<&Inner::target>("target").Field<&Inner::placements>("placements");
  }
};

struct Linker : Component {
  static constexpr const char* kTypeName = "TestLinker";
  Ref<SceneObject> self, child, outside;
  Ref<Transform> childPlacement;
  Ref<Plain> childPlain;
  std::vector<Ref<SceneObject>> list;
  Inner nested;
  std::vector<Inner> nestedList;
  int number = 0;
  static void Describe(TypeBuilder<Linker>& b) {
    b.Field<&Linker::self>("self")
        .Field<&Linker::child>("child")
        .Field<&Linker::outside>("outside")
        .Field<&Linker::childPlacement>("childPlacement")
        .Field<&Linker::childPlain>("childPlain")
        .Field<&Linker::list>("list")
        .Field<&Linker::nested>("nested")
        .Field<&Linker::nestedList>("nestedList")
        .Field<&Linker::number>("number");
  }
};

TEST_F(CoreTest, CopiesRemapReferencesIntoTheCopyAndKeepOthers) {
  SceneObject& outside = graph().NewObject("Outside");
  SceneObject& root = graph().NewObject("Root", nullptr, /*asTemplate=*/true);
  SceneObject& child = graph().NewObject("Child", &root.transform());
  child.SetActive(false);
  Plain* plain = child.Add<Plain>();
  plain->value = 7;
  Linker* l = root.Add<Linker>();
  l->self = root;
  l->child = child;
  l->outside = outside;
  l->childPlacement = child.transform();
  l->childPlain = plain;
  l->list = {child, outside, root};
  l->nested.target = child;
  l->nested.placements = {child.transform(), outside.transform()};
  l->nestedList = {l->nested};
  l->number = 42;
  EXPECT_EQ(world().Find("Root"), nullptr) << "templates are never found";

  SceneObject& copy = world().Copy(root, Vec3{1, 2, 3}, Quat::Identity());
  ASSERT_FALSE(copy.templateObject());
  ASSERT_EQ(copy.transform().childCount(), 1u);
  SceneObject& copiedChild = copy.transform().GetChild(0)->object();
  EXPECT_FALSE(copiedChild.activeSelf()) << "own active flags follow the original";
  EXPECT_EQ(copy.transform().position(), (Vec3{1, 2, 3}));

  Linker* c = copy.Get<Linker>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->number, 42);
  EXPECT_EQ(c->self.get(), &copy);
  EXPECT_EQ(c->child.get(), &copiedChild);
  EXPECT_EQ(c->outside.get(), &outside);
  EXPECT_EQ(c->childPlacement.get(), &copiedChild.transform());
  EXPECT_EQ(c->childPlain.get(), copiedChild.Get<Plain>());
  EXPECT_EQ(copiedChild.Get<Plain>()->value, 7);
  EXPECT_EQ(c->list[0].get(), &copiedChild);
  EXPECT_EQ(c->list[1].get(), &outside);
  EXPECT_EQ(c->list[2].get(), &copy);
  EXPECT_EQ(c->nested.target.get(), &copiedChild);
  EXPECT_EQ(c->nested.placements[0].get(), &copiedChild.transform());
  EXPECT_EQ(c->nested.placements[1].get(), &outside.transform());
  EXPECT_EQ(c->nestedList[0].target.get(), &copiedChild);
  // The original is untouched.
  EXPECT_EQ(l->child.get(), &child);
  EXPECT_EQ(l->list[2].get(), &root);
}

// Data only templates need: left out of copies, kept in copies made as templates.
struct TemplateNote : Component {
  static constexpr const char* kTypeName = "TestTemplateNote";
  static constexpr bool kTemplateOnly = true;
};

TEST_F(CoreTest, ComponentsOnlyTemplatesKeepAreLeftOutOfCopies) {
  SceneObject& root = graph().NewObject("Root", nullptr, /*asTemplate=*/true);
  SceneObject& child = graph().NewObject("Child", &root.transform());
  for (SceneObject* o : {&root, &child}) {
    o->Add<TemplateNote>();
    o->Add<Plain>()->value = 3;
  }
  const auto parts = [](const SceneObject& o) {
    const SceneObject& c = o.transform().GetChild(0)->object();
    return std::vector<bool>{o.Get<TemplateNote>() != nullptr, c.Get<TemplateNote>() != nullptr,
                             o.Get<Plain>() != nullptr, c.Get<Plain>() != nullptr};
  };
  SceneObject& copy = world().Copy(root, Vec3{}, Quat::Identity());
  EXPECT_EQ(parts(copy), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(copy.transform().GetChild(0)->object().Get<Plain>()->value, 3);
  SceneObject& asTemplate = graph().Copy(root, nullptr, /*asTemplate=*/true);
  EXPECT_EQ(parts(asTemplate), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(parts(world().Copy(asTemplate, Vec3{}, Quat::Identity())),
            (std::vector<bool>{false, false, true, true}));
}

// Records what its creation hook sees.
struct Witness : Component {
  static constexpr const char* kTypeName = "TestWitness";
  int value = 0;
  int seenValue = -1;
  Vec3 seenPosition;
  void OnCreate() override {
    seenValue = value;
    seenPosition = transform().position();
  }
  static void Describe(TypeBuilder<Witness>& b) { b.Field<&Witness::value>("value"); }
};

TEST_F(CoreTest, CopyHooksSeeEveryFieldAndThePlacementGiven) {
  SceneObject& original = graph().NewObject("Original");
  original.Add<Witness>()->value = 5;
  original.Add<Recorder>();
  original.SetActive(false);
  TakeLog();

  SceneObject& copy = world().Copy(original, Vec3{0, 5, 0}, Quat::Identity());
  EXPECT_EQ(copy.Get<Witness>()->seenValue, 5);
  EXPECT_EQ(copy.Get<Witness>()->seenPosition, (Vec3{0, 5, 0}));
  // An inactive original makes an inactive copy: created, not enabled, not found.
  EXPECT_EQ(TakeLog(), (Log{"Original.create"}));
  EXPECT_EQ(world().Find("Original"), nullptr);
  copy.SetActive(true);
  EXPECT_EQ(TakeLog(), (Log{"Original.enable"}));
  EXPECT_EQ(world().Find("Original"), &copy);
}

TEST_F(CoreTest, FindSeesOnlyActiveObjectsInCreationOrder) {
  SceneObject& a = graph().NewObject("A");
  SceneObject& b = graph().NewObject("B");
  SceneObject& c = graph().NewObject("C", &b.transform());
  a.SetTag("Coin");
  b.SetTag("Coin");
  c.SetTag("Coin");
  std::vector<SceneObject*> found;
  world().FindAllWithTag("Coin", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&a, &b, &c}));

  b.SetActive(false);  // hides B and its child
  found.clear();
  world().FindAllWithTag("Coin", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&a}));
  EXPECT_EQ(world().Find("C"), nullptr);
  a.SetActive(false);
  EXPECT_EQ(world().FindWithTag("Coin"), nullptr);

  b.SetActive(true);  // back in their place in creation order
  a.SetActive(true);
  found.clear();
  world().FindAllWithTag("Coin", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&a, &b, &c}));

  c.SetName("Renamed");
  EXPECT_EQ(world().Find("C"), nullptr);
  EXPECT_EQ(world().Find("Renamed"), &c);
  c.SetTag("");
  EXPECT_EQ(c.tag(), "Untagged");

  // By type: enabled components on active objects only.
  Plain* pa = a.Add<Plain>();
  Plain* pc = c.Add<Plain>();
  EXPECT_EQ(world().FindComponent<Plain>(), pa);
  pa->SetEnabled(false);
  EXPECT_EQ(world().FindComponent<Plain>(), pc);
  b.SetActive(false);
  EXPECT_EQ(world().FindComponent<Plain>(), nullptr);
}

// Copies take their name and tag index lists from the template. Those lists are swept once the
// index holds many names that went away; copies made after a sweep must be found all the same,
// and renaming or retagging one copy must not move the others.
TEST_F(CoreTest, CopiesAreFoundAfterTheNameIndexIsSwept) {
  SceneObject& coin = graph().NewObject("Coin", nullptr, /*asTemplate=*/true);
  coin.SetTag("Gold");
  graph().NewObject("Shine", &coin.transform());
  SceneObject& first = graph().Copy(coin, nullptr);
  EXPECT_EQ(world().Find("Coin"), &first);
  world().Destroy(first);
  // Far more names than the index keeps once they are gone.
  for (int i = 0; i < 1500; ++i) world().Destroy(graph().NewObject("Gone" + std::to_string(i)));
  Frame();
  ASSERT_EQ(world().Find("Coin"), nullptr);

  SceneObject& second = graph().Copy(coin, nullptr);
  SceneObject& third = graph().Copy(coin, nullptr);
  EXPECT_EQ(world().Find("Coin"), &second);
  EXPECT_EQ(world().FindWithTag("Gold"), &second);
  ASSERT_NE(world().Find("Shine"), nullptr);
  EXPECT_EQ(&world().Find("Shine")->transform().parent()->object(), &second);

  second.SetName("Spent");
  third.SetTag("Silver");
  EXPECT_EQ(world().Find("Coin"), &third);
  EXPECT_EQ(world().Find("Spent"), &second);
  EXPECT_EQ(world().FindWithTag("Gold"), &second);
  EXPECT_EQ(world().FindWithTag("Silver"), &third);
  SceneObject& fourth = graph().Copy(coin, nullptr);
  std::vector<SceneObject*> gold;
  world().FindAllWithTag("Gold", gold);
  EXPECT_EQ(gold, (std::vector<SceneObject*>{&second, &fourth}));
}

Routine CountFramesIn(int* frames) {
  for (;;) {
    ++*frames;
    co_await NextFrame{};
  }
}

// Each object reaches the scene graph that made it, not the current world's: with a second engine
// alive (the newest world is the current one), changes to the first engine's objects and copies
// still land in the first graph's indexes, hooks and routines.
TEST_F(CoreTest, ObjectsOfAnOlderWorldKeepTalkingToTheirOwnGraph) {
  Engine other;
  InstallCoreTypes(other);
  other.registry().RegisterComponent<Recorder>();
  other.registry().RegisterComponent<Plain>();
  EngineConfig config;
  config.contentDir = TINWING_CONTENT_DIR;
  config.dataDir = dir_;
  config.useStore = false;
  std::string error;
  ASSERT_TRUE(other.Init(config, error)) << error;
  ASSERT_EQ(&World::Current(), &other.world());
  SceneObject& theirs = other.sceneGraph().NewObject("Shared");

  SceneObject& ours = graph().NewObject("Mine");
  SceneObject& copy = world().Copy(ours, {1, 0, 0}, Quat());
  for (SceneObject* o : {&ours, &copy}) {
    o->SetTag("Coin");
    o->Add<Plain>();
  }
  copy.SetName("Shared");
  Recorder* rec = ours.Add<Recorder>();
  std::vector<SceneObject*> found;
  world().FindAllWithTag("Coin", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&ours, &copy}));
  EXPECT_EQ(world().Find("Shared"), &copy);
  EXPECT_EQ(other.world().Find("Shared"), &theirs);
  EXPECT_EQ(other.world().FindWithTag("Coin"), nullptr);
  EXPECT_EQ(other.world().FindComponent<Plain>(), nullptr);

  ours.SetActive(false);
  EXPECT_EQ(world().FindWithTag("Coin"), &copy);
  ours.SetActive(true);
  copy.Get<Plain>()->SetEnabled(false);
  EXPECT_EQ(world().FindComponent<Plain>(), ours.Get<Plain>());

  int frames = 0;
  rec->StartRoutine(CountFramesIn(&frames));
  EXPECT_EQ(frames, 1) << "the first step runs inside the call";
  other.RunFrame(1.0f / 60);
  EXPECT_EQ(frames, 1) << "the other engine's frame does not step our routine";
  Frame();
  EXPECT_EQ(frames, 2);
  rec->StopAllRoutines();
  Frame();
  EXPECT_EQ(frames, 2);
}

TEST_F(CoreTest, FindByNameGivesTheFirstCreatedOfSeveralActiveObjects) {
  SceneObject& holder = graph().NewObject("Holder");
  SceneObject& first = graph().NewObject("Twin", &holder.transform());  // a child, created first
  SceneObject& second = graph().NewObject("Twin");                      // a root, created later
  SceneObject& third = graph().NewObject("Other");
  EXPECT_EQ(world().Find("Twin"), &first);

  first.SetActive(false);
  EXPECT_EQ(world().Find("Twin"), &second);
  first.SetActive(true);
  EXPECT_EQ(world().Find("Twin"), &first) << "back in its place in creation order";

  // Renaming and moving in the hierarchy change nothing about the order.
  third.SetName("Twin");
  second.SetName("Away");
  second.SetName("Twin");
  second.transform().SetParent(nullptr, false);
  first.transform().SetParent(&third.transform(), false);
  EXPECT_EQ(world().Find("Twin"), &first);
  first.SetName("Gone");
  EXPECT_EQ(world().Find("Twin"), &second);
  world().Destroy(second);
  EXPECT_EQ(world().Find("Twin"), &second) << "a destroyed object is found until the frame ends";
  Frame();
  EXPECT_EQ(world().Find("Twin"), &third);
}

TEST_F(CoreTest, ActivationPropagatesThroughTheHierarchy) {
  Recorder& parent = Recorded("P");
  Recorder& child = Recorded("C", &parent.transform());
  Recorder& grandchild = Recorded("G", &child.transform());
  grandchild.object().SetActive(false);
  TakeLog();

  parent.object().SetActive(false);
  EXPECT_EQ(TakeLog(), (Log{"P.disable", "C.disable"}));
  EXPECT_FALSE(child.object().activeInHierarchy());
  EXPECT_TRUE(child.object().activeSelf());
  parent.object().SetActive(true);
  EXPECT_EQ(TakeLog(), (Log{"P.enable", "C.enable"}));
  EXPECT_FALSE(grandchild.object().activeInHierarchy()) << "its own flag still holds it";

  // Moving under an inactive parent deactivates; a cycle is refused.
  SceneObject& off = graph().NewObject("Off");
  off.SetActive(false);
  child.transform().SetParent(&off.transform());
  EXPECT_EQ(TakeLog(), (Log{"C.disable"}));
  off.transform().SetParent(&grandchild.transform());  // Off holds C, which holds G
  EXPECT_EQ(off.transform().parent(), nullptr);

  // A hook that switches its own object off again: the state wins, nothing is half done.
  child.onEnable = [](Recorder& self) { self.object().SetActive(false); };
  child.transform().SetParent(nullptr);
  EXPECT_EQ(TakeLog(), (Log{"C.enable", "C.disable"}));
  EXPECT_FALSE(child.activeAndEnabled());
}

TEST_F(CoreTest, BatchHoldsHooksUntilItEnds) {
  graph().BeginBatch();
  Recorder& a = Recorded("A");
  Recorder& b = Recorded("B");
  Ref<Recorder> seen;
  a.onCreate = [&](Recorder&) { seen = &b; };
  EXPECT_TRUE(TakeLog().empty());
  graph().EndBatch();
  EXPECT_EQ(TakeLog(), (Log{"A.create", "B.create", "A.enable", "B.enable"}));
  EXPECT_TRUE(seen);
}

TEST_F(CoreTest, PlacementsComposeThroughParents) {
  SceneObject& parent = graph().NewObject("P");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  SceneObject& child = graph().NewObject("C", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 1});
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 12, 1e-4);  // local forward turned 90 degrees about y points along +x
  EXPECT_NEAR(p.z, 0, 1e-4);
  child.transform().SetParent(nullptr);  // keeps the world pose
  EXPECT_NEAR(child.transform().localPosition().x, 12, 1e-4);
  EXPECT_NEAR(child.transform().localScale().x, 2, 1e-4);
  EXPECT_EQ(parent.transform().FindChild("C"), nullptr);
}

}  // namespace
}  // namespace tinwing::test
