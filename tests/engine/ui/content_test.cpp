// UI content read through the loader: a fixture menu, and the load errors of bad wiring.
#include <gtest/gtest.h>

#include "engine/ui/ui_test_util.h"

namespace tinwing {
namespace {

// Loads scene text and a menu file through a harness and checks what comes out: a wired click
// reaching a component, refusals that say where the fault is, and widget values and pixel sizes.
// Probe is the receiving end and records the argument of each call. Its type must be registered
// before a scene naming it is loaded, so the tests that use ButtonScene call RegisterProbe right
// after making the harness.
struct Probe : Component {
  static constexpr const char* kTypeName = "TestUiProbe";
  std::vector<std::string> calls;
  static void Describe(TypeBuilder<Probe>& b) {
    b.Entry("Say", EntryArgKind::String,
            [](Probe& p, const EntryArgs& a) { p.calls.push_back(a.argument); });
  }
};

void RegisterProbe(Engine& e) { e.registry().RegisterComponent<Probe>(); }

HarnessOptions Options() {
  HarnessOptions o;
  o.installGame = false;
  return o;
}

// One button wired to `target`'s entry `entry`, with `extra` objects beside it.
std::string ButtonScene(const std::string& wiring, const std::string& extraComponents = "") {
  // The order of objects and components is part of the expected errors: Canvas is object 2, Btn
  // its child 0, Image component 1 and Button component 2. extraComponents lands inside the Image
  // component right after its type, so it must start with a comma; empty wiring leaves onClick an
  // empty list.
  return R"({"objects":[
    {"id":"probe","name":"Probe","components":[{"type":"TestUiProbe"}]},
    {"id":"plain","name":"Plain"},
    {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
      {"name":"Btn","components":[
        {"type":"RectPlacement","fields":{"size":[200,100]}},
        {"type":"Image")" +
         extraComponents + R"(},
        {"type":"Button","fields":{"onClick":[)" +
         wiring + R"(]}}]}]}]})";
}

TEST(UiContentTest, ClickCallsTheWiredEntryPoint) {
  Harness h(Options());
  RegisterProbe(h.engine());
  ASSERT_TRUE(h.LoadSceneText(
      ButtonScene(R"({"target":{"ref":"probe"},"entry":"TestUiProbe.Say","argument":"hi"})")))
      << h.lastError();
  h.world().screen().SetSize(1920, 1080);
  uitest::Pointer(h, {960, 540}, true);
  uitest::Pointer(h, {960, 540}, false);
  // Comparing the whole list also catches a second call for the same click.
  EXPECT_EQ(h.Find("Probe")->Get<Probe>()->calls, (std::vector<std::string>{"hi"}));
}

TEST(UiContentTest, BadWiringAndMissingSpritesAreLoadErrorsNamingFileAndPlace) {
  struct Case {
    std::string scene;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {ButtonScene(R"({"target":{"ref":"probe"},"entry":"TestUiProbe.Shout"})"),
       {"BadUi", "/objects/2/children/0/components/2/fields/onClick", "unknown entry point",
        "TestUiProbe.Shout"}},
      {ButtonScene(R"({"entry":"TestUiProbe.Say","argument":"x"})"),
       {"BadUi", "fields/onClick", "no target object"}},
      {ButtonScene(R"({"target":{"ref":"plain"},"entry":"TestUiProbe.Say"})"),
       {"BadUi", "fields/onClick", "\"Plain\" has no TestUiProbe"}},
      {ButtonScene("", R"(,"fields":{"sprite":{"asset":"textures/no_such_sprite.png"}})"),
       {"BadUi", "/objects/2/children/0/components/1/fields/sprite",
        "textures/no_such_sprite.png"}},
  };
  for (const Case& c : cases) {
    // A new harness for each case, so lastError can't carry over from the case before.
    Harness h(Options());
    RegisterProbe(h.engine());
    EXPECT_FALSE(h.LoadSceneText(c.scene, "BadUi"));
    for (const std::string& m : c.mentions)
      EXPECT_NE(h.lastError().find(m), std::string::npos) << h.lastError();
  }
}

TEST(UiContentTest, FixtureMenuLoadsWithWidgetsInPlace) {
  Harness h(Options());
  ASSERT_TRUE(h.LoadSceneFile("ui/menu.json")) << h.lastError();
  h.world().screen().SetSize(1280, 720);
  // The rectangles below are read after this step, which lays the widgets out for the size just
  // set.
  h.Step();
  Slider* s = h.Find("Sdr_Music")->Get<Slider>();
  EXPECT_FLOAT_EQ(s->value(), -20);
  EXPECT_FLOAT_EQ(h.Find("BarBattery")->Get<Image>()->fillAmount(), 0.6f);
  // Panel 900x900 reference at scale 2/3, centred 40 reference px below the middle.
  UiRect panel = h.Find("Panel")->Get<RectPlacement>()->pixelRect();
  EXPECT_FLOAT_EQ(panel.width, 600);
  // y grows down the screen, so the 40 reference pixels are added to the middle: 360 + 26.67 =
  // 386.67.
  EXPECT_NEAR(panel.Center().y, 360 + 40 * 2 / 3.0f, 1e-3);
  // The fill covers three quarters of the track: -20 in -80..0.
  EXPECT_NEAR(h.Find("Fill")->Get<RectPlacement>()->pixelRect().width, 700 * 2 / 3.0f * 0.75f,
              1e-3);
}

}  // namespace
}  // namespace tinwing
