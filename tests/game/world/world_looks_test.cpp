// The display switches in the shipped city: the colour-blind look of the pickups, the softer
// crash and the level wings of reduced motion, each read from the store as the scene starts and
// none of them changing what the simulation does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/core/constants.h"
#include "game/flight/player_controls_custom.h"
#include "game/world/look_switches.h"
#include "game/world/safe_look.h"
#include "game/world/soft_crash.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "platform/render.h"

namespace tinwing {
namespace {

using game::LookSwitches;
using game::SafeColour;
using game::SafeShape;

// A stored switch: -1 leaves the key out of the store.
void Store(Harness& h, const char* key, int value) {
  if (value >= 0) h.store().SetInt(key, value);
}

game::LookSwitches& Switches(Harness& h) {
  auto* switches = h.world().FindComponent<LookSwitches>();
  EXPECT_NE(switches, nullptr) << "the city carries the display switches";
  return *switches;
}

// Every live pickup copy of the city (coins, batteries and power-ups).
std::vector<SceneObject*> LivePickups(Harness& h) {
  std::vector<SceneObject*> all, some;
  for (const char* tag : {"CoinSilver", "CoinGold", "Battery", "PowerPickup"}) {
    h.world().FindAllWithTag(tag, some);
    all.insert(all.end(), some.begin(), some.end());
    some.clear();
  }
  return all;
}

// The look's parts in a pickup's tree, inactive ones included.
struct LookParts {
  std::vector<const SafeColour*> colours;
  std::vector<const SafeShape*> shapes;
};

void Collect(const SceneObject& o, LookParts& parts) {
  if (const SafeColour* c = o.Get<SafeColour>()) parts.colours.push_back(c);
  if (const SafeShape* s = o.Get<SafeShape>()) parts.shapes.push_back(s);
  for (std::size_t i = 0; i < o.transform().childCount(); ++i)
    Collect(o.transform().GetChild(i)->object(), parts);
}

LookParts PartsOf(const SceneObject& root) {
  LookParts parts;
  Collect(root, parts);
  return parts;
}

Color DrawnColour(const Component& part) {
  return part.object().Get<MeshRenderer>()->sharedMaterial().color;
}

// Whether the pickup shows the colour-blind look (`on`) or the authored one throughout: each
// recoloured part in its look colour or not, each shape part shown in its own look only.
bool ShowsLook(const SceneObject& root, bool on) {
  const LookParts parts = PartsOf(root);
  if (parts.colours.empty()) return false;
  for (const SafeColour* c : parts.colours)
    if ((DrawnColour(*c) == c->Colour) != on) return false;
  for (const SafeShape* s : parts.shapes)
    if (s->object().activeSelf() != (on == s->ShownInLook)) return false;
  return true;
}

// Where a copy is not drawn as its template is (a part's colours, or which parts are shown):
// empty when it is. Copies carry no look parts of their own; they are made with the template's
// look.
std::string DrawnUnlike(const SceneObject& copy, const SceneObject& original) {
  if (copy.name() != original.name()) return copy.name() + " is not " + original.name();
  if (copy.activeSelf() != original.activeSelf()) return copy.name() + " shown differently";
  const MeshRenderer* a = copy.Get<MeshRenderer>();
  const MeshRenderer* b = original.Get<MeshRenderer>();
  if ((a == nullptr) != (b == nullptr)) return copy.name() + " renderer";
  if (a != nullptr && (a->sharedMaterial().color != b->sharedMaterial().color ||
                       a->sharedMaterial().emissionColor != b->sharedMaterial().emissionColor))
    return copy.name() + " colours";
  const Transform& ct = copy.transform();
  const Transform& ot = original.transform();
  if (ct.childCount() != ot.childCount()) return copy.name() + " parts";
  for (std::size_t i = 0; i < ct.childCount(); ++i) {
    std::string d = DrawnUnlike(ct.GetChild(i)->object(), ot.GetChild(i)->object());
    if (!d.empty()) return d;
  }
  return {};
}

TEST(WorldLooks, TheColourBlindLookFollowsTheStoredSwitchOnTemplatesAndCopies) {
  struct Case {
    int stored;  // -1: no key
    bool on;
    bool warns;
  } cases[] = {{-1, false, false}, {0, false, false}, {1, true, false}, {7, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Harness h;
    Store(h, game::Prefs::ColourBlindLook, c.stored);
    const int warnings = LogCount(LogLevel::Warning);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.StepSeconds(12);  // several rows of pickups and at least one power-up
    EXPECT_EQ(LogCount(LogLevel::Warning) > warnings, c.warns) << LastLogProblem();
    if (c.warns) {
      EXPECT_NE(LastLogProblem().find("ColourBlindLook"), std::string::npos);
    }

    const LookSwitches& switches = Switches(h);
    ASSERT_EQ(switches.SafeLooks.size(), 6u) << "two coins, the battery and three power-ups";
    for (const Ref<SceneObject>& t : switches.SafeLooks) {
      ASSERT_TRUE(t);
      EXPECT_TRUE(ShowsLook(*t, c.on)) << t->name();
    }
    const std::vector<SceneObject*> pickups = LivePickups(h);
    ASSERT_GT(pickups.size(), 3u);
    for (SceneObject* p : pickups) {
      auto t = std::find_if(switches.SafeLooks.begin(), switches.SafeLooks.end(),
                            [&](const Ref<SceneObject>& t) { return t->name() == p->name(); });
      ASSERT_NE(t, switches.SafeLooks.end()) << p->name();
      EXPECT_EQ(DrawnUnlike(*p, **t), "");
      EXPECT_EQ(PartsOf(*p).colours.size() + PartsOf(*p).shapes.size(), 0u) << p->name();
    }
  }
}

// Templates outlive a scene: switching the look off again must give back the content's colours.
TEST(WorldLooks, TurningTheColourBlindLookOffAgainRestoresTheAuthoredColours) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  h.Step(2);
  std::vector<Color> authored;
  for (const Ref<SceneObject>& t : Switches(h).SafeLooks)
    for (const SafeColour* part : PartsOf(*t).colours) authored.push_back(DrawnColour(*part));

  for (int stored : {1, 0}) {
    h.store().SetInt(game::Prefs::ColourBlindLook, stored);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.Step(2);
    std::size_t i = 0;
    for (const Ref<SceneObject>& t : Switches(h).SafeLooks) {
      EXPECT_TRUE(ShowsLook(*t, stored == 1)) << t->name();
      for (const SafeColour* part : PartsOf(*t).colours) {
        ASSERT_LT(i, authored.size());
        EXPECT_EQ(DrawnColour(*part) == authored[i], stored == 0) << t->name() << " part " << i;
        ++i;
      }
    }
    EXPECT_EQ(i, authored.size());
  }
}

// The names of the drawn parts under `t`, with their scales: a description of a shape.
std::string DrawnParts(const Transform& t) {
  std::string out;
  if (t.object().Get<MeshRenderer>() != nullptr) {
    const Vec3 s = t.localScale();
    out += t.object().name() + "(" + std::to_string(s.x) + " " + std::to_string(s.y) + ") ";
  }
  for (std::size_t i = 0; i < t.childCount(); ++i) out += DrawnParts(*t.GetChild(i));
  return out;
}

// In the colour-blind look every pickup has a shape of its own: no two templates show the same
// set of shape parts, and the silver coin, the one without a mark, stays a plain disc.
TEST(WorldLooks, EveryPickupHasAShapeOfItsOwnInTheColourBlindLook) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  std::vector<std::string> shapes;
  for (const Ref<SceneObject>& t : Switches(h).SafeLooks) {
    std::string parts;
    for (const SafeShape* s : PartsOf(*t).shapes)
      parts += s->ShownInLook ? DrawnParts(s->object().transform()) : "-" + s->object().name();
    if (t->name() == "CoinSilver") {
      EXPECT_EQ(parts, "") << "the plain disc among marked pickups";
    } else {
      EXPECT_NE(parts.find('('), std::string::npos) << t->name() << " has a shape shown";
    }
    for (const std::string& other : shapes) EXPECT_NE(parts, other) << t->name();
    shapes.push_back(parts);
  }
}

// The figures of the reduced-motion crash and their way back, on the shipped effect templates.
TEST(WorldLooks, ReducedMotionSoftensTheCrashEffectsAndTheirFiguresComeBack) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  // The switches component belongs to the scene: it is looked up again after each load.
  ASSERT_EQ(Switches(h).SoftCrashes.size(), 2u);
  struct Figures {
    int burst;
    float size, alpha, speed, lifetime;
  };
  auto figures = [](const SceneObject& t) {
    const auto& e = *t.Get<ParticleEmitter>();
    return Figures{e.burstCount, e.startSize, e.startColor.a, e.speed, e.lifetime};
  };
  std::vector<Figures> authored;
  for (const Ref<SceneObject>& t : Switches(h).SoftCrashes) authored.push_back(figures(*t));

  for (int stored : {1, 0}) {
    h.store().SetInt(game::Prefs::ReducedMotion, stored);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.Step(1);
    const LookSwitches& switches = Switches(h);
    ASSERT_EQ(switches.SoftCrashes.size(), authored.size());
    for (std::size_t i = 0; i < switches.SoftCrashes.size(); ++i) {
      const SceneObject& t = *switches.SoftCrashes[i];
      const Figures now = figures(t);
      const Figures& was = authored[i];
      SCOPED_TRACE(t.name() + (stored ? " softened" : " restored"));
      if (stored == 1) {
        EXPECT_LT(now.burst, was.burst);
        EXPECT_GT(now.burst, 0) << "a crash still shows";
        EXPECT_LT(now.size, was.size);
        EXPECT_LT(now.alpha, was.alpha);
        EXPECT_LT(now.speed, was.speed);
        EXPECT_GT(now.lifetime, was.lifetime) << "a longer, gentler fade";
      } else {
        EXPECT_EQ(now.burst, was.burst);
        EXPECT_EQ(now.size, was.size);
        EXPECT_EQ(now.alpha, was.alpha);
        EXPECT_EQ(now.speed, was.speed);
        EXPECT_EQ(now.lifetime, was.lifetime);
      }
    }
  }
}

// The camera never rolls; with reduced motion the airplane's body does not bank either, while
// it moves sideways exactly as far. A stored 7 is reported and read as off.
TEST(WorldLooks, ReducedMotionKeepsTheWingsLevelAndTheCameraNeverRolls) {
  struct Case {
    int stored;
    bool level;
  } cases[] = {{0, false}, {1, true}, {7, false}};
  std::vector<float> sideways;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Harness h;
    h.store().SetInt(game::Prefs::ReducedMotion, c.stored);
    const int warnings = LogCount(LogLevel::Warning);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.Step(2);
    EXPECT_EQ(LogCount(LogLevel::Warning) > warnings, c.stored == 7) << LastLogProblem();
    SceneObject* plane = h.world().FindWithTag("Player");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->Get<game::PlayerControlsCustom>()->noBank(), c.level);
    const float x0 = plane->transform().position().x;
    float largestRoll = 0;
    for (int frame = 0; frame < 30; ++frame) {
      h.input().SetVirtualAxis("Horizontal", frame < 15 ? 1.0f : -1.0f);
      h.Step(1);
      const Transform& body = *plane->transform().GetChild(0);
      const Vec3 wingRight = body.rotation() * Vec3(1, 0, 0);
      largestRoll = std::max(largestRoll, std::abs(wingRight.y));
      const Transform& camera = h.world().FindWithTag("MainCamera")->transform();
      EXPECT_NEAR((camera.rotation() * Vec3(1, 0, 0)).y, 0, 1e-4f) << "the camera keeps level";
      if (frame == 14) sideways.push_back(plane->transform().position().x - x0);
    }
    if (c.level) {
      EXPECT_NEAR(largestRoll, 0, 1e-4f) << "the wings stay level";
    } else {
      EXPECT_GT(largestRoll, 0.2f) << "the body banks into the turn";
    }
  }
  ASSERT_EQ(sideways.size(), 3u);
  EXPECT_GT(sideways[0], 1.0f);
  EXPECT_EQ(sideways[0], sideways[1]) << "only the look of the body changes";
}

// Bad figures in content are refused at load with the field named; a look that has nothing to
// change is reported and leaves the scene running.
TEST(WorldLooks, BadLookContentIsRefusedOrReported) {
  struct Case {
    const char* components;
    const char* mentions;  // in the load error; nullptr: loads
  } cases[] = {
      {R"({"type": "SoftCrash", "fields": {"BurstScale": 2}})", "BurstScale"},
      {R"({"type": "SoftCrash", "fields": {"LifetimeScale": 0.5}})", "LifetimeScale"},
      {R"({"type": "LargeHud", "fields": {"Scale": 5}})", "Scale"},
      {R"({"type": "SoftCrash"})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    Harness h;
    const std::string scene = std::string(R"({"objects": [
      {"name": "Effect", "id": "fx", "components": [)") +
                              c.components + R"(]},
      {"name": "Switches", "components": [{"type": "LookSwitches",
        "fields": {"SoftCrashes": [{"ref": "fx"}]}}]}]})";
    h.store().SetInt(game::Prefs::ReducedMotion, 1);
    const bool loaded = h.LoadSceneText(scene);
    if (c.mentions != nullptr) {
      EXPECT_FALSE(loaded);
      EXPECT_NE(h.lastError().find(c.mentions), std::string::npos) << h.lastError();
      continue;
    }
    ASSERT_TRUE(loaded) << h.lastError();
    const int warnings = LogCount(LogLevel::Warning);
    h.Step(2);
    EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);
    EXPECT_NE(LastLogProblem().find("no ParticleEmitter"), std::string::npos) << LastLogProblem();
  }
}

// What a headless run's summary line reports, and where the airplane is.
struct RunFigures {
  RunStats stats;
  std::size_t objects = 0;
  Vec3 plane;
  bool operator==(const RunFigures& o) const {
    return stats.runs == o.stats.runs && stats.distance == o.stats.distance &&
           stats.coins == o.stats.coins && stats.bank == o.stats.bank &&
           stats.levelEnded == o.stats.levelEnded && objects == o.objects && plane == o.plane;
  }
};

RunFigures AutopilotRun(const char* key, int stored) {
  HarnessOptions options;
  options.autopilot = true;
  options.seed = 11;
  options.waitForSceneReads = true;
  Harness h(options);
  if (key != nullptr) h.store().SetInt(key, stored);
  EXPECT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  h.Step(2400);  // 40 s: rows of coins, batteries, power-ups and traffic
  RunFigures f;
  f.stats = h.world().runStats();
  f.objects = h.world().objectCount();
  if (SceneObject* plane = h.world().FindWithTag("Player")) f.plane = plane->transform().position();
  return f;
}

TEST(WorldLooks, NoSwitchChangesWhatTheAutopilotRunDoes) {
  const RunFigures plain = AutopilotRun(nullptr, 0);
  EXPECT_GT(plain.stats.coins, 0) << "the run collects coins, so pickups were met";
  for (const char* key :
       {game::Prefs::ColourBlindLook, game::Prefs::LargeHud, game::Prefs::ReducedMotion}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(AutopilotRun(key, 1) == plain);
    EXPECT_TRUE(AutopilotRun(key, 0) == plain);
  }
}

}  // namespace
}  // namespace tinwing
