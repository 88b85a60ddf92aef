// Resources in scene loads: the airplane catalog is read with the scene that needs it, on the
// loader thread; a bad catalog, a bad template it names, or a bad resource loaded on first use is
// reported as one message (file, JSON pointer, what was expected), and the game is left on a
// scene whose content loaded, or has none to go back to.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/content/scene_service.h"
#include "engine/ui/content_error_notice.h"
#include "engine/ui/ui_system.h"
#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/game_test_util.h"

namespace tinwing::game::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogFile = "resources/Scriptable Objects/PlayerAirplanes.json";

// A copy of the game fixture content that a test may damage; removed with it.
class ContentCopy {
 public:
  ContentCopy() {
    static int serial = 0;
    root_ = fs::temp_directory_path() / ("tinwing-content-errors-" + std::to_string(::getpid()) +
                                         "-" + std::to_string(serial++));
    fs::copy(Harness::Fixture("game"), root_, fs::copy_options::recursive);
  }
  ~ContentCopy() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root_ / relative, std::ios::trunc) << text;
  }
  void Remove(const std::string& relative) const { fs::remove(root_ / relative); }
  HarnessOptions Options() const {
    HarnessOptions o;
    o.contentDir = root_.string();
    return o;
  }

 private:
  fs::path root_;
};

SceneService& Service(Harness& h) { return dynamic_cast<SceneService&>(h.world().resources()); }

// Runs frames until `load` is done; the frame that activates a scene ends with it in place, so
// the next Step is the new scene's first frame.
void StepUntilDone(Harness& h, const SceneLoad& load) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!load.done() && std::chrono::steady_clock::now() < giveUp) {
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(load.done()) << "the scene load did not finish";
}

TEST(SceneResources, CatalogIsReadWithTheSceneAndNotOnTheMainThread) {
  Harness h(FixtureOptions());
  ASSERT_TRUE(h.LoadScene("S1_MainMenu"));  // an empty scene: nothing in it reads the catalog
  SceneService& scenes = Service(h);
  ASSERT_FALSE(scenes.HasResource(DataAirplanes::kResourcePath));
  const int readsBefore = scenes.mainThreadReads();

  std::shared_ptr<SceneLoad> load = h.world().scenes().LoadAsync("flight_run");
  ASSERT_TRUE(load);
  StepUntilDone(h, *load);
  ASSERT_FALSE(load->failed());
  ASSERT_EQ(h.world().scenes().activeName(), "flight_run");
  // In place before the scene's first frame...
  EXPECT_TRUE(scenes.HasResource(DataAirplanes::kResourcePath));
  EXPECT_TRUE(h.engine().TakeLoadError().empty());

  // ...so the first frames, where ScManager creates the catalog airplane and its controller reads
  // its figures, read no file on the main thread.
  h.Step(3);
  SceneObject* plane = h.world().FindWithTag(Tags::Player);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->name(), "Airplane0");
  EXPECT_EQ(scenes.mainThreadReads(), readsBefore);
}

TEST(SceneResources, DamagedCatalogOrAirplaneTemplateFailsTheLoadAndKeepsTheMenu) {
  struct Case {
    const char* what;
    const char* file;  // written (or removed when `text` is null)
    const char* text;
    const char* message;  // the start of the one message: file and place
    const char* expected;
  } cases[] = {
      {"catalog missing", kCatalogFile, nullptr, kCatalogFile, "file not found"},
      {"catalog not JSON", kCatalogFile, R"({"type": "DataAirplanes", "fields": {)", kCatalogFile,
       ""},
      {"catalog of an unknown type", kCatalogFile, R"({"type": "Planes", "fields": {}})",
       "resources/Scriptable Objects/PlayerAirplanes.json at /type", "unknown resource type"},
      {"records not a list", kCatalogFile,
       R"({"type": "DataAirplanes", "fields": {"Airplanes": 5}})",
       "resources/Scriptable Objects/PlayerAirplanes.json at /fields/Airplanes", "expected"},
      {"price not a number", kCatalogFile,
       R"({"type": "DataAirplanes", "fields": {"Airplanes": [
           {"Name": "A", "PlayerAirplane": {"template": "plane_0"}, "Price": "free"}]}})",
       "resources/Scriptable Objects/PlayerAirplanes.json at /fields/Airplanes/0/Price",
       "expected"},
      {"template named by the catalog missing", kCatalogFile,
       R"({"type": "DataAirplanes", "fields": {"Airplanes": [
           {"Name": "A", "PlayerAirplane": {"template": "no_such_plane"}}]}})",
       "resources/Scriptable Objects/PlayerAirplanes.json at /fields/Airplanes/0/PlayerAirplane",
       "no template \"no_such_plane\""},
      {"template field of the wrong kind", "templates/plane_0.json",
       R"({"name": "Airplane0", "components": [{"type": "RigidBody", "fields": {"mass": "heavy"}}]})",
       "templates/plane_0.json at /components/0/fields/mass", "expected"},
      {"template component unknown", "templates/plane_0.json",
       R"({"name": "Airplane0", "components": [{"type": "Propeller"}]})",
       "templates/plane_0.json at /components/0/type", "unknown component type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentCopy content;
    if (c.text == nullptr)
      content.Remove(c.file);
    else
      content.Write(c.file, c.text);
    Harness h(content.Options());
    ASSERT_TRUE(h.LoadScene("S1_MainMenu"));
    h.world().CreateObject("MenuMarker");

    std::shared_ptr<SceneLoad> load = h.world().scenes().LoadAsync("flight_run");
    ASSERT_TRUE(load);
    StepUntilDone(h, *load);
    EXPECT_TRUE(load->failed());
    const std::string error = h.engine().TakeLoadError();
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;

    // The menu stays, whole; no airplane was made; going back means staying here.
    EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
    EXPECT_NE(h.Find("MenuMarker"), nullptr);
    EXPECT_TRUE(h.engine().RecoverFromContentError());
    h.Step(3);
    EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
    EXPECT_EQ(h.world().FindWithTag(Tags::Player), nullptr);
    EXPECT_TRUE(h.engine().TakeLoadError().empty());
  }
}

// Loads a resource that its type does not declare, so it is read on first use, at start.
struct ReadsResourceAtStart : Component {
  static constexpr const char* kTypeName = "ReadsResourceAtStart";
  std::string Path;
  std::string Type;
  static void Describe(TypeBuilder<ReadsResourceAtStart>& b) {
    b.Field<&ReadsResourceAtStart::Path>("Path").Field<&ReadsResourceAtStart::Type>("Type");
  }
  void OnStart() override { world().resources().LoadResource(Path, Type); }
};

TEST(SceneResources, ResourceFailingOnFirstUseSendsTheGameBackToTheSceneBefore) {
  struct Case {
    const char* what;
    const char* path;
    const char* type;
    const char* message;
  } cases[] = {
      {"missing", "Nowhere/Thing", "DataAirplanes",
       "resources/Nowhere/Thing.json: no resource at \"Nowhere/Thing\""},
      {"of another type", "Scriptable Objects/PlayerAirplanes", "Garage",
       "resources/Scriptable Objects/PlayerAirplanes.json at /type: expected a Garage resource "
       "(got a DataAirplanes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentCopy content;
    content.Write("scenes/broken.json",
                  std::string(R"({"objects": [{"name": "Reader", "components": [
                    {"type": "ReadsResourceAtStart", "fields": {"Path": ")") +
                      c.path + R"(", "Type": ")" + c.type + R"("}}]}]})");
    content.Write("build.json", R"({"scenes": [
        {"name": "S0_Splash", "file": "scenes/empty.json"},
        {"name": "S1_MainMenu", "file": "scenes/empty.json"},
        {"name": "Broken", "file": "scenes/broken.json"}]})");
    Harness h(content.Options());
    h.engine().registry().RegisterComponent<ReadsResourceAtStart>();
    ASSERT_TRUE(h.LoadScene("S1_MainMenu"));
    h.Step();
    std::shared_ptr<SceneLoad> load = h.world().scenes().LoadAsync("Broken");
    ASSERT_TRUE(load);
    StepUntilDone(h, *load);
    ASSERT_EQ(h.world().scenes().activeName(), "Broken");
    h.Step();  // the reader starts and fails

    const std::string error = h.engine().TakeLoadError();
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    // With a window: the message over the game, and the menu back.
    ASSERT_TRUE(ShowContentErrorAndGoBack(h.engine(), error));
    EXPECT_EQ(h.world().scenes().activeName(), "S1_MainMenu");
    h.Step();
    const UiSystem* ui = h.engine().FindSubsystem<UiSystem>();
    ASSERT_NE(ui, nullptr);
    bool shown = false;
    for (const UiDrawCommand& cmd : ui->drawList().commands)
      shown |= cmd.kind == UiDrawCommand::Kind::Text &&
               cmd.text.text.find(c.message) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(h.engine().TakeLoadError().empty());

    // Started in the broken scene there is nothing to go back to: the run ends.
    Harness first(content.Options());
    first.engine().registry().RegisterComponent<ReadsResourceAtStart>();
    ASSERT_TRUE(first.LoadScene("Broken"));
    first.Step();
    EXPECT_EQ(first.engine().TakeLoadError().rfind(c.message, 0), 0u);
    EXPECT_FALSE(first.engine().RecoverFromContentError());
  }
}

}  // namespace
}  // namespace tinwing::game::test
