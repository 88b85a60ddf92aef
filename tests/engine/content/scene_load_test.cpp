// Scene loading through the engine: immediate and asynchronous loads, held activation, templates
// kept across scenes, resources, and failed loads that leave the old scene in place.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/content/content_test_types.h"
#include "harness/harness.h"
#include "platform/log.h"

namespace tinwing {
namespace {

using testing::Mover;
using testing::TestCatalog;

// Each test gets its own fixture object and so its own harness, world and registry; no scene or
// template carries over from one test to the next.
class SceneLoadTest : public ::testing::Test {
 protected:
  SceneLoadTest() : h(Options()) { testing::RegisterContentTestTypes(h.engine().registry()); }

  static HarnessOptions Options() {
    HarnessOptions o;
    o.contentDir = Harness::Fixture("content");
    o.installGame = false;
    return o;
  }
  // The counter is static and outlives each harness, so it would otherwise still hold the hooks of
  // the test before.
  void SetUp() override { Mover::creates = 0; }

  // Steps frames until `ready` holds; the loader thread works meanwhile.
  bool StepUntil(const std::function<bool()>& ready) {
    // Each round sleeps a millisecond and steps one frame, so a load that never gets ready ends
    // the wait after 5000 frames, at least five seconds, instead of hanging the run.
    for (int i = 0; i < 5000 && !ready(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      h.Step(1);
    }
    // Asked once more, as the last frame stepped may have made it true. The predicate therefore
    // runs again after it has held and must bear that.
    return ready();
  }
  SceneLoader& scenes() { return h.world().scenes(); }

  Harness h;
};

TEST_F(SceneLoadTest, SceneFileBuildsObjectsFieldsAndReferences) {
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  EXPECT_EQ(scenes().activeName(), "First");
  EXPECT_EQ(scenes().activeBuildIndex(), 0);
  SceneObject* spawn = h.Find("Spawn");
  SceneObject* main = h.Find("Main");
  SceneObject* child = h.FindAny("Child");
  ASSERT_TRUE(spawn && main && child);
  EXPECT_EQ(h.Find("Child"), nullptr);  // inactive
  EXPECT_TRUE(spawn->CompareTag("Respawn"));
  EXPECT_EQ(spawn->transform().position(), Vec3(0, 2.5f, 0));
  EXPECT_EQ(child->transform().parent(), &main->transform());

  Mover* m = main->Get<Mover>();
  Mover* childMover = child->Get<Mover>();
  ASSERT_TRUE(m && childMover);
  // Neither the disabled component nor its inactive object keeps OnCreate from running: this Mover
  // is one of the two counted at the end.
  EXPECT_FALSE(childMover->enabled());
  EXPECT_EQ(m->Target.get(), spawn);
  EXPECT_EQ(m->Spot.get(), &spawn->transform());
  EXPECT_EQ(m->Buddy.get(), childMover);
  // The three entries cover a template, a scene object and an empty reference. The empty one keeps
  // its place, so the size is 3 and not 2.
  ASSERT_EQ(m->Items.size(), 3u);
  ASSERT_TRUE(m->Items[0]);
  EXPECT_TRUE(m->Items[0]->templateObject());
  EXPECT_EQ(m->Items[0]->name(), "Coin");
  EXPECT_EQ(m->Items[1].get(), child);
  EXPECT_FALSE(m->Items[2]);
  EXPECT_EQ(m->Text->text, "hello");
  // Hooks ran for the two scene components, none for the template's.
  EXPECT_EQ(Mover::creates, 2);
}

TEST_F(SceneLoadTest, TemplatesAreBuiltOnceKeptAcrossScenesAndCopied) {
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  // The reference is copied out here because the Mover that holds it goes away with the scene when
  // Second is loaded below.
  Ref<SceneObject> coin = h.Find("Main")->Get<Mover>()->Items[0];
  ASSERT_TRUE(coin);
  // The template's own reference points inside it.
  Mover* coinMover = coin->Get<Mover>();
  ASSERT_TRUE(coinMover);
  EXPECT_EQ(coinMover->Target.get(), &coin->transform().FindChild("Gem")->object());

  // Copying moves references inside the copied tree over to the copy, so Target is the copy's own
  // Gem, while the text asset stays shared, with the same pointer in both.
  SceneObject& copy = h.world().Copy(*coin, Vec3(5, 0, 0), Quat());
  EXPECT_FALSE(copy.templateObject());
  EXPECT_EQ(copy.transform().position(), Vec3(5, 0, 0));
  ASSERT_TRUE(copy.Get<Mover>());
  EXPECT_FLOAT_EQ(copy.Get<Mover>()->Speed, 3);
  EXPECT_EQ(copy.Get<Mover>()->Target.get(), &copy.transform().FindChild("Gem")->object());
  EXPECT_EQ(copy.Get<Mover>()->Text.get(), coinMover->Text.get());

  ASSERT_TRUE(h.LoadScene("Second")) << h.lastError();
  EXPECT_TRUE(coin);  // templates survive the scene change
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  // The same address as before shows that the second load of First took the kept template and did
  // not build another.
  EXPECT_EQ(h.Find("Main")->Get<Mover>()->Items[0].get(), coin.get());
}

TEST_F(SceneLoadTest, ImmediateLoadTakesEffectAtTheEndOfTheFrame) {
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  scenes().Load("Second");
  EXPECT_NE(h.Find("Main"), nullptr);
  h.Step(1);
  EXPECT_EQ(h.Find("Main"), nullptr);
  EXPECT_NE(h.Find("SecondMarker"), nullptr);
  EXPECT_EQ(scenes().activeBuildIndex(), 1);
  scenes().Load("NoSuchScene");  // logged and ignored
  scenes().Load(99);
  h.Step(1);
  EXPECT_EQ(scenes().activeName(), "Second");
}

TEST_F(SceneLoadTest, HeldAsynchronousLoadStopsAtNineTenthsUntilReleased) {
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  std::shared_ptr<SceneLoad> load = scenes().LoadAsync("Second");
  ASSERT_TRUE(load);
  // Set before the first frame is stepped, so the load cannot activate while StepUntil is running
  // frames.
  load->SetAllowActivation(false);
  float last = 0;
  bool monotonic = true;
  // The predicate also keeps a record: once a value drops below the one before or exceeds 0.9,
  // monotonic stays false. Progress of 0.2, 0.5, 0.4 would fail the check after the wait, even if
  // 0.9 is reached later.
  ASSERT_TRUE(StepUntil([&] {
    float p = load->progress();
    monotonic = monotonic && p >= last && p <= 0.9f;
    last = p;
    return p >= 0.9f;
  }));
  EXPECT_TRUE(monotonic);
  // Five more frames show that 0.9 is a hold and not a value passed on the way to 1.
  h.Step(5);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->done());
  EXPECT_NE(h.Find("Main"), nullptr);
  EXPECT_EQ(scenes().activeName(), "First");

  load->SetAllowActivation(true);
  h.Step(1);
  EXPECT_TRUE(load->done());
  EXPECT_FALSE(load->failed());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(h.Find("Main"), nullptr);
  EXPECT_NE(h.Find("SecondMarker"), nullptr);
  EXPECT_EQ(scenes().activeName(), "Second");

  // An unknown name or index gives no handle at all. A listed scene with a broken file does give
  // one, which ends done and failed.
  EXPECT_EQ(scenes().LoadAsync("NoSuchScene"), nullptr);
  EXPECT_EQ(scenes().LoadAsync(-1), nullptr);
}

TEST_F(SceneLoadTest, AsynchronousLoadByIndexActivatesOnceRead) {
  std::shared_ptr<SceneLoad> load = scenes().LoadAsync(0);
  ASSERT_TRUE(load);
  ASSERT_TRUE(StepUntil([&] { return load->done(); }));
  EXPECT_NE(h.Find("Main"), nullptr);
  EXPECT_EQ(Mover::creates, 2);
}

// Each broken file fails with one message naming the file, the place and the expectation, and
// the scene that was loaded stays as it was.
TEST_F(SceneLoadTest, FailedLoadsKeepTheOldScene) {
  struct Case {
    const char* scene;
    const char* message;
  } cases[] = {
      {"BrokenSyntax",
       "scenes/broken_syntax.json at /objects/1/name: JSON syntax error at line 4, column 18"},
      {"UnknownType",
       "scenes/unknown_type.json at /objects/1/components/1/type: unknown component type \"Foo\""},
      {"WrongFieldType",
       "scenes/wrong_field_type.json at /objects/0/components/0/fields/Speed: expected a number"},
      {"MissingRef",
       "scenes/missing_ref.json at /objects/0/components/0/fields/Items/1: no object with id "
       "\"spawn\""},
      {"MissingAsset",
       "scenes/missing_asset.json at /objects/0/components/0/fields/Text: asset file "
       "\"text/missing.txt\""},
      {"WrongComponent",
       "scenes/wrong_component.json at /objects/1/components/0/fields/Buddy: object \"m\" has no "
       "Mover"},
      {"BadTemplate",
       "templates/bad_coin.json at /components/1/fields/Speed: must not be negative (Mover)"},
  };
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  int creates = Mover::creates;
  for (const Case& c : cases) {
    EXPECT_FALSE(h.LoadScene(c.scene)) << c.scene;
    // A match at position 0 means the message starts with the expected text; whatever follows it
    // is left open.
    EXPECT_EQ(h.lastError().rfind(c.message, 0), 0u) << h.lastError();
    EXPECT_NE(h.Find("Main"), nullptr) << c.scene;
    EXPECT_EQ(scenes().activeName(), "First");
  }
  // The same through an asynchronous load: it ends failed and done, and the engine has the message.
  std::shared_ptr<SceneLoad> load = scenes().LoadAsync("UnknownType");
  ASSERT_TRUE(StepUntil([&] { return load->done(); }));
  EXPECT_TRUE(load->failed());
  EXPECT_NE(h.engine().TakeLoadError().find("unknown component type \"Foo\""), std::string::npos);
  EXPECT_NE(h.Find("Main"), nullptr);
  EXPECT_EQ(Mover::creates, creates);
}

// The index one past the last scene is as bad as any other out of range, by every way of loading.
TEST_F(SceneLoadTest, BuildIndexEqualToTheSceneCountIsRefused) {
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  const int count = scenes().sceneCountInBuild();
  ASSERT_EQ(count, 11);
  // With 11 scenes the valid indexes are 0 to 10, so this tries 11, 12 and -1.
  for (int index : {count, count + 1, -1}) {
    SCOPED_TRACE(index);
    scenes().Load(index);
    h.Step();
    EXPECT_EQ(scenes().activeName(), "First");
    EXPECT_NE(h.Find("Main"), nullptr);
    EXPECT_EQ(scenes().LoadAsync(index), nullptr);
    EXPECT_FALSE(h.LoadScene(std::to_string(index)));
    EXPECT_NE(h.lastError().find("no scene \"" + std::to_string(index) + "\""), std::string::npos)
        << h.lastError();
  }
  // The last index itself is a scene.
  EXPECT_FALSE(h.LoadScene(std::to_string(count - 1)));
  // The text "10" is taken as an index here: the error comes from a template the scene uses, not
  // from a refused name, so the scene was found and only its content failed.
  EXPECT_NE(h.lastError().find("templates/bad_coin.json"), std::string::npos) << h.lastError();
  scenes().Load(1);
  h.Step();
  EXPECT_EQ(scenes().activeName(), "Second");
}

TEST_F(SceneLoadTest, ComponentFieldCheckFailsTheLoadBeforeAnyHookAndKeepsTheOldScene) {
  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  const std::size_t before = h.world().objectCount();
  int creates = Mover::creates;
  EXPECT_FALSE(h.LoadScene("FailedCheck"));
  EXPECT_EQ(
      h.lastError().rfind(
          "scenes/failed_check.json at /objects/0/components/0/fields/Speed: must not be negative",
          0),
      0u)
      << h.lastError();
  EXPECT_EQ(Mover::creates, creates);
  EXPECT_EQ(h.FindAny("A"), nullptr);
  EXPECT_EQ(h.world().scenes().activeName(), "First");
  // The count is compared after a whole frame, so work put off to the frame's end is covered as
  // well.
  h.Step(1);
  EXPECT_EQ(h.world().objectCount(), before);
  EXPECT_NE(h.Find("Main"), nullptr);
}

TEST_F(SceneLoadTest, ResourcesLoadOnceAndMissingOnesNameTheirPath) {
  Resources& resources = h.world().resources();
  std::shared_ptr<TestCatalog> catalog = resources.Load<TestCatalog>("Catalog/Things");
  ASSERT_TRUE(catalog);
  ASSERT_EQ(catalog->Entries.size(), 2u);
  EXPECT_EQ(catalog->Entries[0].Name, "first");
  ASSERT_TRUE(catalog->Entries[0].Template);
  EXPECT_TRUE(catalog->Entries[0].Template->templateObject());
  EXPECT_FLOAT_EQ(catalog->Entries[1].Price, 7.5f);
  EXPECT_FALSE(catalog->Entries[1].Template);

  ASSERT_TRUE(h.LoadScene("First")) << h.lastError();
  // catalog still holds the first object, so an equal address can only mean that the second Load
  // returned that one.
  EXPECT_EQ(resources.Load<TestCatalog>("Catalog/Things").get(), catalog.get());
  // The scene's template and the catalog's are one object.
  EXPECT_EQ(h.Find("Main")->Get<Mover>()->Items[0].get(), catalog->Entries[0].Template.get());

  // A missing or broken resource gives null and a log message, where a scene load reports through
  // lastError.
  EXPECT_EQ(resources.Load<TestCatalog>("Catalog/Nothing"), nullptr);
  EXPECT_NE(LastLogProblem().find("resources/Catalog/Nothing.json"), std::string::npos)
      << LastLogProblem();
  EXPECT_EQ(resources.Load<TestCatalog>("Catalog/Broken"), nullptr);
  EXPECT_NE(LastLogProblem().find("/fields/Entries/0/Name: expected a string"), std::string::npos)
      << LastLogProblem();
}

TEST(ShippedBuildList, ListsTheScenesInTheOrderTheGameExpects) {
  // contentDir is left at its default here, unlike in the fixture, so the list read is not the one
  // of the fixture content.
  HarnessOptions o;
  o.installGame = false;
  Harness h(o);
  SceneLoader& scenes = h.world().scenes();
  ASSERT_GE(scenes.sceneCountInBuild(), 4);
  EXPECT_EQ(scenes.BuildIndexOf("S1_MainMenu"), 1);
  EXPECT_EQ(scenes.BuildIndexOf("S2_SelectLevel"), 2);
  EXPECT_EQ(scenes.BuildIndexOf("S3_CityToy"), 3);
  EXPECT_EQ(scenes.BuildIndexOf("S3_GamePlay"), -1);
}

TEST_F(SceneLoadTest, ListTypesShowsEveryTypeWithItsFields) {
  std::string text = h.engine().ListTypes();
  // The indents and line ends are part of the match: two spaces before a type, four before a
  // field. Stats is not registered by itself and is listed because Mover::Levels uses it.
  for (const char* expected :
       {"  Mover\n", "    Speed: float\n", "    Mood: enum", "(Calm, Angry)",
        "    Levels: array of record Stats\n", "  Stats\n    Lives: int\n", "  TestCatalog\n",
        "    Buddy: component ref to Mover", "  TestText\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace tinwing
