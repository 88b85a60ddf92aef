// Registration of the names content uses: a name taken twice stops the start with a message that
// names both registrations, and modules keep equal class names apart by qualifying them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/install.h"
#include "harness/harness.h"
#include "platform/entry_points.h"
#include "platform/resources.h"
#include "platform/ui_widgets.h"

namespace tinwing {
namespace {

// Two classes that content would both call "Twin".
struct TwinA : Component {
  // This text, not the C++ class name, is what content and the registry go by, so TwinA and TwinB
  // clash although they are different classes.
  static constexpr const char* kTypeName = "Twin";
};
struct TwinB : Component {
  static constexpr const char* kTypeName = "Twin";
};

struct CatalogA : Resource {
  static constexpr const char* kTypeName = "Catalog";
  static void Describe(TypeBuilder<CatalogA>&) {}
};
struct CatalogB : Resource {
  static constexpr const char* kTypeName = "Catalog";
  static void Describe(TypeBuilder<CatalogB>&) {}
};

// An entry point declared twice in one Describe.
struct TwoGos : Component {
  static constexpr const char* kTypeName = "TwoGos";
  // Differing argument kinds do not make two entry points out of one name, so the second Go is a
  // clash and not an overload.
  static void Describe(TypeBuilder<TwoGos>& b) {
    b.Entry("Go", EntryArgKind::None, [](TwoGos&, const EntryArgs&) {
     }).Entry("Go", EntryArgKind::Int, [](TwoGos&, const EntryArgs&) {});
  }
};

// An entry point a derived type declares again over its base's.
struct GoBase : Component {
  static constexpr const char* kTypeName = "GoBase";
  static void Describe(TypeBuilder<GoBase>& b) {
    b.Entry("Go", EntryArgKind::String, [](GoBase&, const EntryArgs&) {});
  }
};
struct GoDerived : GoBase {
  static constexpr const char* kTypeName = "GoDerived";
  using DescribedBase = GoBase;
  // DescribedBase brings in the entry points of GoBase, so GoDerived gets Go twice: its own,
  // taking true or false, and the base's, taking a text. Neither hides the other.
  static void Describe(TypeBuilder<GoDerived>& b) {
    b.Entry("Go", EntryArgKind::Bool, [](GoDerived&, const EntryArgs&) {});
  }
};

void TwoClassesOneName(ModuleRegistrar& r) {
  r.RegisterComponent<TwinA>();
  r.RegisterComponent<TwinB>();
}
void OneClassTwiceInAModule(ModuleRegistrar& r) {
  // Names registered through this registrar get the module's name in front, so the clash is
  // reported for "Legacy.Twin" and not for "Twin".
  ModuleRegistrar& m = r.Module("Legacy");
  m.RegisterComponent<TwinA>();
  m.RegisterComponent<TwinA>();
}
void TwoResourcesOneName(ModuleRegistrar& r) {
  r.RegisterResource<CatalogA>();
  r.RegisterResource<CatalogB>();
}
void EntryTwiceInOneType(ModuleRegistrar& r) { r.RegisterComponent<TwoGos>(); }
void EntryAgainInADerivedType(ModuleRegistrar& r) {
  r.RegisterComponent<GoBase>();
  r.RegisterComponent<GoDerived>();
}
// A game type that takes an engine type's name.
struct FakeCamera : Component {
  static constexpr const char* kTypeName = "Camera";
};
// The engine's own types are registered before the module's, so the message names tinwing::Camera
// first and the module's class second.
void GameTypeTakesAnEngineName(ModuleRegistrar& r) { r.RegisterComponent<FakeCamera>(); }

TEST(TypeRegistration, ANameTakenTwiceStopsTheStartNamingBothRegistrations) {
  struct Case {
    void (*install)(ModuleRegistrar&);
    std::string expect;
  };
  const Case cases[] = {
      {TwoClassesOneName,
       "component type \"Twin\" is registered twice: by tinwing::(anonymous namespace)::TwinA and "
       "by tinwing::(anonymous namespace)::TwinB"},
      {OneClassTwiceInAModule,
       "component type \"Legacy.Twin\" is registered twice: by tinwing::(anonymous "
       "namespace)::TwinA in module \"Legacy\" and by tinwing::(anonymous namespace)::TwinA in "
       "module \"Legacy\""},
      {TwoResourcesOneName,
       "resource type \"Catalog\" is registered twice: by tinwing::(anonymous "
       "namespace)::CatalogA and by tinwing::(anonymous namespace)::CatalogB"},
      {EntryTwiceInOneType,
       "entry point \"TwoGos.Go\" is declared twice: by TwoGos (taking no argument) and by TwoGos "
       "(taking an integer)"},
      {EntryAgainInADerivedType,
       "entry point \"GoDerived.Go\" is declared twice: by GoDerived (taking true or false) and by "
       "GoBase (taking a text)"},
      {GameTypeTakesAnEngineName,
       "component type \"Camera\" is registered twice: by tinwing::Camera and by "
       "tinwing::(anonymous namespace)::FakeCamera"},
  };
  // Every case starts a fresh engine, so errors do not pile up across cases and the count of one
  // belongs to this case alone.
  for (const Case& c : cases) {
    Engine engine;
    EngineSetup setup;
    setup.modules = {c.install};
    std::string error;
    // Registering records the clash and goes on; it is StartEngine that turns it into a failure of
    // kind Types and hands out the message.
    EXPECT_EQ(StartEngine(engine, setup, error), StartFailure::Types) << c.expect;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // The first registration stays; nothing was replaced.
    EXPECT_EQ(engine.registry().errors().size(), 1u) << error;
  }
}

// Component type names may hold single spaces between words; nothing else changes.
template <int N>
struct Spaced : Component {
  // The template argument only makes the classes distinct. The name is declared here and defined
  // for 0 to 4 below, so another number needs its own definition to link.
  static const char* const kTypeName;
};
template <>
const char* const Spaced<0>::kTypeName = "speed movement";
template <>
const char* const Spaced<1>::kTypeName = " leading";
template <>
const char* const Spaced<2>::kTypeName = "trailing ";
template <>
const char* const Spaced<3>::kTypeName = "two  spaces";
// The dot joins a module's name to a type's, as in "Proto.speed movement", so a class's own name
// may not hold one.
template <>
const char* const Spaced<4>::kTypeName = "dotted.name";

TEST(TypeRegistration, ComponentNamesMayHoldSingleSpacesBetweenWords) {
  struct Case {
    void (*install)(ModuleRegistrar&);
    const char* refused;  // nullptr: registered
  };
  const Case cases[] = {
      {[](ModuleRegistrar& r) { r.Module("Proto").RegisterComponent<Spaced<0>>(); }, nullptr},
      {[](ModuleRegistrar& r) { r.RegisterComponent<Spaced<1>>(); }, "\" leading\""},
      {[](ModuleRegistrar& r) { r.RegisterComponent<Spaced<2>>(); }, "\"trailing \""},
      {[](ModuleRegistrar& r) { r.RegisterComponent<Spaced<3>>(); }, "\"two  spaces\""},
      {[](ModuleRegistrar& r) { r.RegisterComponent<Spaced<4>>(); }, "\"dotted.name\""},
  };
  for (const Case& c : cases) {
    Engine engine;
    EngineSetup setup;
    setup.modules = {c.install};
    std::string error;
    const StartFailure result = StartEngine(engine, setup, error);
    // For the accepted name the result of the start is not checked, only that the registry has no
    // error and finds the type under its qualified name.
    if (c.refused == nullptr) {
      EXPECT_EQ(engine.registry().errors().size(), 0u) << engine.registry().ErrorMessage();
      EXPECT_NE(engine.registry().FindComponent("Proto.speed movement"), nullptr);
      continue;
    }
    EXPECT_EQ(result, StartFailure::Types) << c.refused;
    EXPECT_NE(error.find(std::string("component type ") + c.refused), std::string::npos) << error;
    EXPECT_NE(error.find("single spaces"), std::string::npos) << error;
  }
}

// Init looks at the registry's errors itself, so an engine set up without StartEngine cannot start
// on a clash either.
TEST(TypeRegistration, InitRefusesARegistryWithAClash) {
  Harness ok;  // a data directory and content to start from
  Engine engine;
  TwoClassesOneName(engine.registry());
  EngineConfig config;
  config.contentDir = TINWING_CONTENT_DIR;
  config.dataDir = ok.dataDir() + "/second";
  config.useStore = false;
  std::string error;
  EXPECT_FALSE(engine.Init(config, error));
  EXPECT_NE(error.find("component type \"Twin\" is registered twice"), std::string::npos) << error;
}

// The same class name in two modules: content tells them apart by the module's name.
namespace first {
// calls is not described, so content cannot set it; it records which of the two equally named
// classes an entry point reached.
struct Motion : Component {
  static constexpr const char* kTypeName = "Motion";
  float speed = 0;
  std::vector<std::string> calls;
  static void Describe(TypeBuilder<Motion>& b) {
    b.Field<&Motion::speed>("speed").Entry(
        "Go", EntryArgKind::None, [](Motion& m, const EntryArgs&) { m.calls.push_back("first"); });
  }
};
}  // namespace first
namespace second {
struct Motion : Component {
  static constexpr const char* kTypeName = "Motion";
  int steps = 0;
  std::vector<std::string> calls;
  static void Describe(TypeBuilder<Motion>& b) {
    // The argument arrives as text though the kind is Int: "7" is appended as it stands and gives
    // "second 7".
    b.Field<&Motion::steps>("steps").Entry(
        "Go", EntryArgKind::Int,
        [](Motion& m, const EntryArgs& a) { m.calls.push_back("second " + a.argument); });
  }
};
}  // namespace second

void TwoModules(ModuleRegistrar& r) {
  r.Module("First").RegisterComponent<first::Motion>();
  r.Module("Second").RegisterComponent<second::Motion>();
}

HarnessOptions WithTwoModules() {
  HarnessOptions o;
  o.installGame = false;
  return o;
}

TEST(TypeRegistration, EqualClassNamesOfTwoModulesLoadInOneSceneByQualifiedNames) {
  Harness h(WithTwoModules());
  // The harness has already started its engine, so the check at the start cannot see these types.
  // That is why the errors are asserted by hand before any scene names them.
  TwoModules(h.engine().registry());
  ASSERT_TRUE(h.engine().registry().errors().empty()) << h.engine().registry().ErrorMessage();
  // "ref" points to an object's id, "m", while Find below goes by its name, "Both". The button
  // lists the Second module's entry before the First's, and both aim at the same object, so only
  // the qualified entry name decides which component is called.
  ASSERT_TRUE(h.LoadSceneText(R"({"objects":[
    {"id":"m","name":"Both","components":[
      {"type":"First.Motion","fields":{"speed":2.5}},
      {"type":"Second.Motion","fields":{"steps":3}}]},
    {"name":"Btn","components":[{"type":"Button","fields":{"onClick":[
      {"target":{"ref":"m"},"entry":"Second.Motion.Go","argument":"7"},
      {"target":{"ref":"m"},"entry":"First.Motion.Go"}]}}]}]})"))
      << h.lastError();
  SceneObject* both = h.Find("Both");
  ASSERT_NE(both, nullptr);
  auto* a = both->Get<first::Motion>();
  auto* b = both->Get<second::Motion>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_EQ(b->steps, 3);

  Button* button = h.Find("Btn")->Get<Button>();
  // One Invoke runs both calls of the list, and each component records exactly one, so neither
  // call reached the other module's class.
  EntryPoints::Invoke(button->onClick, *button);
  EXPECT_EQ(b->calls, (std::vector<std::string>{"second 7"}));
  EXPECT_EQ(a->calls, (std::vector<std::string>{"first"}));

  // The plain name is no type of either module; the loader says so.
  EXPECT_FALSE(h.LoadSceneText(R"({"objects":[{"name":"X","components":[{"type":"Motion"}]}]})"));
  EXPECT_NE(h.lastError().find("unknown component type \"Motion\""), std::string::npos)
      << h.lastError();
  // Nor is an entry point addressed without its module.
  EXPECT_FALSE(h.LoadSceneText(R"({"objects":[
    {"id":"m","name":"M","components":[{"type":"Second.Motion"}]},
    {"name":"Btn","components":[{"type":"Button","fields":{"onClick":[
      {"target":{"ref":"m"},"entry":"Motion.Go","argument":"1"}]}}]}]})"));
  // The target exists and has a Second.Motion, so the module left out of the entry name is the one
  // thing wrong.
  EXPECT_NE(h.lastError().find("unknown entry point \"Motion.Go\""), std::string::npos)
      << h.lastError();

  const std::string types = h.engine().ListTypes();
  // The line break and two spaces in front tie the match to a type's own line; "First.Motion"
  // alone would also be found inside "entry First.Motion.Go".
  EXPECT_NE(types.find("\n  First.Motion\n    speed: float\n    entry First.Motion.Go: no "
                       "argument\n"),
            std::string::npos)
      << types;
  EXPECT_NE(types.find("\n  Second.Motion\n"), std::string::npos) << types;
  EXPECT_NE(types.find("entry Second.Motion.Go: an integer"), std::string::npos) << types;
}

}  // namespace
}  // namespace tinwing
