// Pickup spawning and pickup items: rows and power-ups ahead of the airplane, the magnet, the
// collection box and what each kind of pickup does.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/sc_manager.h"
#include "game/flight/player_controls_custom.h"
#include "game/world/pickup_item.h"
#include "game/world/pickup_spawner.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "platform/random.h"

namespace tinwing {
namespace {

using game::PickupItem;
using game::PlayerControlsCustom;
using game::ScManager;

HarnessOptions WorldContent(uint64_t seed = 1) {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("world");
  o.seed = seed;
  return o;
}

// A standing airplane (no body: it does not fly) and a spawner with the fixture templates.
const char* kSpawnerScene = R"({"objects": [
  {"name": "Plane", "tag": "Player", "position": [0, 2, 10],
   "components": [{"type": "PlayerControlsCustom"}]},
  {"name": "Spawner", "components": [{"type": "PickupSpawner", "fields": {
     "CoinSilver": {"template": "coin_silver"}, "CoinGold": {"template": "coin_gold"},
     "Battery": {"template": "battery"},
     "PowerPickups": [{"template": "power_magnet"}, {"template": "power_shield"}],
     "HolderName": "Pickups"}}]}
]})";

struct Spawned {
  int frame;
  std::string tag;
  Vec3 position;
};

// Steps `frames` frames and takes every new child of the holder, removing it so that the scene
// stays small.
std::vector<Spawned> Harvest(Harness& h, int frames) {
  std::vector<Spawned> out;
  for (int f = 0; f < frames; ++f) {
    h.Step(1);
    SceneObject* holder = h.Find("Pickups");
    if (holder == nullptr) continue;
    for (std::size_t i = 0; i < holder->transform().childCount(); ++i) {
      SceneObject& child = holder->transform().GetChild(i)->object();
      if (child.destroyed()) continue;
      out.push_back({f, child.tag(), child.transform().position()});
      h.world().Destroy(child);
    }
  }
  return out;
}

TEST(WorldPickupSpawner, NothingSpawnsBeforeTheLevelStarts) {
  Harness h(WorldContent());
  ASSERT_TRUE(h.LoadSceneText(kSpawnerScene, "S1_MainMenu", 1)) << h.lastError();
  EXPECT_TRUE(Harvest(h, 60 * 30).empty());
  ASSERT_NE(h.Find("Pickups"), nullptr) << "the holder is made and named before the first frame";
}

// Over many seeded runs, every row and power-up keeps the shape the game promises.
TEST(WorldPickupSpawner, RowsAndPowerUpsKeepTheirShapeOverManySeededFrames) {
  std::map<std::string, std::set<int>> lengths;
  std::set<int> xs, ys;
  for (uint64_t seed : {1u, 7u, 42u}) {
    Harness h(WorldContent(seed));
    ASSERT_TRUE(h.LoadSceneText(kSpawnerScene, "S1_MainMenu", 1)) << h.lastError();
    h.Step(1);
    ScManager::Instance().IsLevelStarted = true;
    const float playerZ = h.Find("Plane")->transform().position().z;
    const std::vector<Spawned> all = Harvest(h, 60 * 240);

    // Group by spawn frame: one row, possibly with a power-up at its first element.
    std::map<int, std::vector<Spawned>> byFrame;
    for (const Spawned& s : all) byFrame[s.frame].push_back(s);
    std::vector<int> rowFrames, powerFrames;
    for (auto& [frame, items] : byFrame) {
      std::vector<Spawned> row;
      for (const Spawned& s : items) {
        if (s.tag == "PowerPickup") {
          powerFrames.push_back(frame);
          EXPECT_FLOAT_EQ(s.position.z, playerZ + 200);
        } else {
          row.push_back(s);
        }
      }
      if (row.empty()) continue;
      rowFrames.push_back(frame);
      const std::string kind = row.front().tag;
      lengths[kind].insert(static_cast<int>(row.size()));
      for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(row[i].tag, kind) << "a row is one kind";
        EXPECT_FLOAT_EQ(row[i].position.x, row.front().position.x);
        EXPECT_FLOAT_EQ(row[i].position.y, row.front().position.y);
        EXPECT_FLOAT_EQ(row[i].position.z, playerZ + 200 + 2.0f * static_cast<float>(i));
      }
      for (const Spawned& s : items) {
        xs.insert(static_cast<int>(s.position.x));
        ys.insert(static_cast<int>(s.position.y));
        EXPECT_EQ(s.position.x, static_cast<float>(static_cast<int>(s.position.x)))
            << "whole-unit lateral place";
      }
    }
    // Timers drop their overshoot: the first row just after 2 s, then every 3 s and a frame or two.
    ASSERT_GE(rowFrames.size(), 70u);
    EXPECT_GT((rowFrames[0] + 1) / 60.0, 2.0);
    EXPECT_LE((rowFrames[0] + 1) / 60.0, 2.0 + 2.0 / 60);
    for (std::size_t i = 1; i < rowFrames.size(); ++i) {
      const double gap = (rowFrames[i] - rowFrames[i - 1]) / 60.0;
      EXPECT_GT(gap, 3.0);
      EXPECT_LE(gap, 3.0 + 2.0 / 60);
    }
    ASSERT_GE(powerFrames.size(), 30u);
    EXPECT_GT((powerFrames[0] + 1) / 60.0, 15.0);
    EXPECT_LE((powerFrames[0] + 1) / 60.0, 15.0 + 2.0 / 60);
    for (std::size_t i = 1; i < powerFrames.size(); ++i) {
      const double gap = (powerFrames[i] - powerFrames[i - 1]) / 60.0;
      // Float sums of 1/60 may pass 5 s on the 300th frame itself.
      EXPECT_TRUE((gap >= 5 && gap <= 5 + 2.0 / 60) || (gap >= 6 && gap <= 6 + 2.0 / 60)) << gap;
    }
  }
  EXPECT_EQ(lengths["CoinSilver"], (std::set<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(lengths["CoinGold"], (std::set<int>{1, 2}));
  EXPECT_EQ(lengths["Battery"], (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(xs, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(ys, (std::set<int>{2, 3}));
}

// Each frame of a run draws height, lateral place, row kind, power-up index and the silver,
// battery and gold row lengths, in that order, and a row uses the draws of its own frame: the first
// row matches those draws replayed on a generator with the same seed.
TEST(WorldPickupSpawner, TheFirstRowUsesTheDrawsOfItsFrameInTheirFixedOrder) {
  for (uint64_t seed : {1u, 7u, 42u, 99u}) {
    Harness h(WorldContent(seed));
    ASSERT_TRUE(h.LoadSceneText(kSpawnerScene, "S1_MainMenu", 1)) << h.lastError();
    h.Step(1);
    ScManager::Instance().IsLevelStarted = true;
    const std::vector<Spawned> all = Harvest(h, 60 * 3);
    ASSERT_FALSE(all.empty());
    const int frame = all.front().frame;

    Random replay;
    replay.Seed(seed);
    int height = 0, x = 0, kind = 0, silver = 0, battery = 0, gold = 0;
    for (int f = 0; f <= frame; ++f) {
      height = replay.Range(2, 4);
      x = replay.Range(-4, 4);
      kind = replay.Range(0, 20);
      replay.Range(0, 2);  // power-up index (two power-ups in the fixture)
      silver = replay.Range(2, 7);
      battery = replay.Range(0, 4);
      gold = replay.Range(0, 2);
    }
    const std::string tag = kind <= 16 ? "CoinSilver" : kind == 17 ? "CoinGold" : "Battery";
    const int length = (kind <= 16 ? silver : kind == 17 ? gold : battery) + 1;

    int count = 0;
    for (const Spawned& s : all) {
      if (s.frame != frame) continue;
      ++count;
      EXPECT_EQ(s.tag, tag) << "seed " << seed;
      EXPECT_EQ(s.position.x, static_cast<float>(x)) << "seed " << seed;
      EXPECT_EQ(s.position.y, static_cast<float>(height)) << "seed " << seed;
    }
    EXPECT_EQ(count, length) << "seed " << seed;
  }
}

TEST(WorldPickupSpawner, AHolderFromTheSceneKeepsItsPlaceAndTakesTheName) {
  Harness h(WorldContent());
  std::string scene = kSpawnerScene;
  scene.insert(scene.find("\"HolderName\""), R"("GosHolder": {"ref": "box"}, )");
  scene.insert(scene.find("{\"name\": \"Spawner\""),
               R"({"id": "box", "name": "Box", "position": [5, 6, 7]}, )");
  ASSERT_TRUE(h.LoadSceneText(scene, "S1_MainMenu", 1)) << h.lastError();
  h.Step(1);
  SceneObject* holder = h.Find("Pickups");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(h.Find("Box"), nullptr);
  EXPECT_EQ(holder->transform().position(), Vec3(5, 6, 7));
}

// Both spawners copy the same way: with no airplane they warn once and spawn nothing; once one
// appears they spawn 200 ahead of it, and a holder removed during the run is made again.
TEST(WorldSpawners, WaitForAnAirplaneAndRemakeALostHolder) {
  struct Case {
    std::string type, fields;
  } cases[] = {
      {"PickupSpawner", R"("CoinSilver": {"template": "coin_silver"},
         "CoinGold": {"template": "coin_gold"}, "Battery": {"template": "battery"},
         "PowerPickups": [{"template": "power_magnet"}])"},
      {"VehicleSpawner", R"("VehiclesToSpawn": [{"template": "car"}])"},
  };
  for (const Case& c : cases) {
    Harness h(WorldContent());
    const std::string spawner =
        R"({"type": ")" + c.type + R"(", "fields": {)" + c.fields + R"(, "HolderName": "Held"}})";
    const std::string scene = R"({"objects": [
      {"name": "ScManager", "components": [{"type": "ScManager", "fields": {"IsLevelStarted": true}}]},
      {"name": "SpawnerWithoutAirplane", "components": [)" +
                              spawner + "]}]}";
    ASSERT_TRUE(h.LoadSceneText(scene, "S1_MainMenu", 1)) << h.lastError();
    const int warnings = LogCount(LogLevel::Warning);
    h.StepSeconds(10);
    EXPECT_EQ(h.Find("Held")->transform().childCount(), 0u) << c.type;
    EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1) << c.type << ": " << LastLogProblem();
    EXPECT_NE(LastLogProblem().find(c.type + " on \"SpawnerWithoutAirplane\": no object is tagged"),
              std::string::npos)
        << LastLogProblem();

    // Steps until the holder named "Held" has a child (vehicles drive off, so it is read in the
    // frame it appears); nullptr when none comes within eight seconds.
    auto firstSpawn = [&h]() -> Transform* {
      for (int f = 0; f < 60 * 8; ++f) {
        h.Step(1);
        SceneObject* holder = h.Find("Held");
        if (holder != nullptr && holder->transform().childCount() > 0)
          return holder->transform().GetChild(0);
      }
      return nullptr;
    };
    SceneObject& plane = h.world().CreateObject("Plane");
    plane.SetTag("Player");
    plane.transform().SetPosition({0, 3, 50});
    Transform* spawned = firstSpawn();
    ASSERT_NE(spawned, nullptr) << c.type;
    EXPECT_NEAR(spawned->position().z, 250, 1e-3) << c.type;

    SceneObject& holder = *h.Find("Held");
    h.world().Destroy(holder);
    h.Step(1);
    ASSERT_EQ(h.Find("Held"), nullptr);
    EXPECT_NE(firstSpawn(), nullptr) << c.type << ": a new holder is made for the next spawn";
  }
}

// Content errors name the field (and a missing template its name) and load nothing.
TEST(WorldPickupSpawner, BadContentIsALoadErrorNamingIt) {
  struct Case {
    std::string from, to, expected;
  } cases[] = {
      {R"({"template": "coin_gold"})", R"({"template": "no_such_coin"})", "no_such_coin"},
      {R"([{"template": "power_magnet"}, {"template": "power_shield"}])", "[]", "PowerPickups"},
      {R"("Battery": {"template": "battery"},)", "", "Battery: no template is set"},
  };
  for (const Case& c : cases) {
    Harness h(WorldContent());
    std::string scene = kSpawnerScene;
    scene.replace(scene.find(c.from), c.from.size(), c.to);
    EXPECT_FALSE(h.LoadSceneText(scene, "S3_CityToy", 3)) << c.expected;
    EXPECT_NE(h.lastError().find(c.expected), std::string::npos) << h.lastError();
    EXPECT_EQ(h.Find("Spawner"), nullptr);
  }
}

// --- Pickup items ---

// The airplane stands at (0, 2, 0); the level runs (gameplay scene).
const char* kItemScene = R"({"objects": [
  {"name": "Plane", "tag": "Player", "position": [0, 2, 0], "components": [{"type": "PlayerControlsCustom"}]},
  {"name": "UiManager", "components": [{"type": "UiManager"}]}
]})";

struct ItemRig {
  Harness h{WorldContent()};
  PlayerControlsCustom* controls = nullptr;
  ItemRig() {
    EXPECT_TRUE(h.LoadSceneText(kItemScene, "S3_CityToy", 3)) << h.lastError();
    h.Step(1);
    controls = h.Find("Plane")->Get<PlayerControlsCustom>();
  }
  // Puts a copy of a fixture template at `at`, with a spinning animation.
  SceneObject& Put(const std::string& name, Vec3 at,
                   PickupItem::ItemTypes type = PickupItem::ItemTypes::CoinSilver, int value = 1,
                   bool attract = true) {
    SceneObject& o = h.world().CreateObject(name);
    o.transform().SetPosition(at);
    PickupItem* item = o.Add<PickupItem>();
    item->ItemType = type;
    item->ItemValue = value;
    item->CanAttractByMagnet = attract;
    Animation* spin = o.Add<Animation>();
    AnimationClip clip;
    clip.rotation = {{0, {0, 0, 0}}, {1, {0, 360, 0}}};
    spin->clips = {clip};
    return o;
  }
};

TEST(WorldPickupItem, TheCollectionBoxIncludesHalfAUnitAndNoMore) {
  struct Case {
    Vec3 offset;
    bool collected;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, true}, {{-0.5f, -0.5f, -0.5f}, true}, {{0.51f, 0, 0}, false},
      {{0, -0.51f, 0}, false},    {{0, 0, 0.51f}, false},        {{0.5f, 0.5f, -0.51f}, false},
  };
  for (const Case& c : cases) {
    ItemRig rig;
    const int bank = rig.h.store().GetInt("MoneyInBank");
    rig.Put("Coin", Vec3(0, 2, 0) + c.offset, PickupItem::ItemTypes::CoinSilver, 1);
    rig.h.Step(1);
    EXPECT_EQ(rig.h.Find("Coin") == nullptr, c.collected)
        << c.offset.x << "," << c.offset.y << "," << c.offset.z;
    EXPECT_EQ(rig.h.store().GetInt("MoneyInBank"), bank + (c.collected ? 1 : 0));
  }
}

TEST(WorldPickupItem, EachKindDoesItsOwnThing) {
  using T = PickupItem::ItemTypes;
  {
    ItemRig rig;
    const int bank = rig.h.store().GetInt("MoneyInBank");
    rig.Put("Gold", {0, 2, 0}, T::CoinGold, 100);
    rig.h.Step(1);
    EXPECT_EQ(rig.h.store().GetInt("MoneyInBank"), bank + 100);
  }
  {
    ItemRig rig;
    const float before = rig.controls->CurrentBatteryCharge();
    rig.Put("Battery", {0, 2, 0}, T::Battery, 7);  // the value is not used by a battery
    rig.h.Step(1);
    EXPECT_NEAR(rig.controls->CurrentBatteryCharge(), before + 10 - 1.0f / 60, 1e-3);
  }
  {
    ItemRig rig;
    rig.Put("Magnet", {0, 2, 0}, T::Magnet, 2);
    rig.h.Step(1);
    rig.h.StepSeconds(9.5f);
    EXPECT_TRUE(rig.controls->IsMagnetActive()) << "level 2 lasts 10 s";
    rig.h.StepSeconds(1);
    EXPECT_FALSE(rig.controls->IsMagnetActive());
  }
  for (T nothing : {T::Heart, T::Repair, T::None}) {
    ItemRig rig;
    const int bank = rig.h.store().GetInt("MoneyInBank");
    const float charge = rig.controls->CurrentBatteryCharge();
    rig.Put("Thing", {0, 2, 0}, nothing, 5);
    rig.h.Step(1);
    EXPECT_EQ(rig.h.Find("Thing"), nullptr) << "it vanishes";
    EXPECT_EQ(rig.h.store().GetInt("MoneyInBank"), bank);
    EXPECT_NEAR(rig.controls->CurrentBatteryCharge(), charge - 1.0f / 60, 1e-3);
    EXPECT_FALSE(rig.controls->IsMagnetActive() || rig.controls->IsNitroActive() ||
                 rig.controls->IsShieldActive());
  }
}

TEST(WorldPickupItem, TheMagnetReachesLessThanTwentyAheadAndPullsFasterFromBehind) {
  ItemRig rig;
  rig.controls->FncPickedMagnet(1);
  SceneObject& near = rig.Put("Near", {3, 2, 19.9f});
  SceneObject& far = rig.Put("Far", {-3, 2, 20});
  SceneObject& behind = rig.Put("Behind", {3, 2, -10});
  SceneObject& stubborn =
      rig.Put("Stubborn", {-3, 2, 5}, PickupItem::ItemTypes::CoinSilver, 1, false);
  rig.h.Step(1);  // starts the animations
  const Vec3 nearBefore = near.transform().position();
  const Vec3 behindBefore = behind.transform().position();
  rig.h.Step(1);
  const float dt = 1.0f / 60;
  const float speed = rig.controls->forwardForce;
  ASSERT_GT(speed, 0);
  EXPECT_NEAR(Distance(near.transform().position(), nearBefore), speed / 2 * dt, 1e-4);
  EXPECT_LT(near.transform().position().z, nearBefore.z);
  EXPECT_FALSE(near.Get<Animation>()->IsPlaying()) << "the pull stops the spin";
  EXPECT_NEAR(Distance(behind.transform().position(), behindBefore), speed / 1.5f * dt, 1e-4);
  EXPECT_GT(behind.transform().position().z, behindBefore.z);
  EXPECT_EQ(far.transform().position(), Vec3(-3, 2, 20));
  EXPECT_TRUE(far.Get<Animation>()->IsPlaying());
  EXPECT_EQ(stubborn.transform().position(), Vec3(-3, 2, 5));

  // Pulled all the way in: collected.
  rig.h.StepSeconds(2);
  EXPECT_EQ(rig.h.Find("Near"), nullptr);
  EXPECT_EQ(rig.h.Find("Behind"), nullptr);
}

TEST(WorldPickupItem, NothingHappensWhileTheLevelIsNotStarted) {
  ItemRig rig;
  rig.controls->FncPickedMagnet(1);
  ScManager::Instance().IsLevelStarted = false;
  const int bank = rig.h.store().GetInt("MoneyInBank");
  SceneObject& coin = rig.Put("Coin", {0, 2, 0});
  SceneObject& ahead = rig.Put("Ahead", {1, 2, 10});
  rig.h.Step(30);
  EXPECT_EQ(rig.h.Find("Coin"), &coin);
  EXPECT_EQ(ahead.transform().position(), Vec3(1, 2, 10));
  EXPECT_EQ(rig.h.store().GetInt("MoneyInBank"), bank);
}

// A coin that a destroyer volume sweeps up in the same frame as the airplane reaches it is gone,
// not collected as well; without the volume the same coin is collected.
TEST(WorldPickupItem, ACoinSweptUpInTheFrameItIsReachedIsNotCollected) {
  for (bool swept : {true, false}) {
    Harness h(WorldContent());
    std::string scene = R"({"objects": [
      {"name": "Plane", "tag": "Player", "position": [0, 2, 0], "components": [{"type": "PlayerControlsCustom"}]},
      {"name": "UiManager", "components": [{"type": "UiManager"}]},
      {"name": "Coin", "tag": "CoinSilver", "position": [0, 2, 0.2], "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.5}},
        {"type": "PickupItem", "fields": {"ItemType": "CoinSilver", "ItemValue": 1}}]},
      {"name": "Volume", "position": [0, 2, 0.2], "components": [
        {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}}VOLUME]}
    ]})";
    scene.replace(scene.find("VOLUME"), 6, swept ? R"(, {"type": "VehicleDestroyer"})" : "");
    ASSERT_TRUE(h.LoadSceneText(scene, "S3_CityToy", 3)) << h.lastError();
    const int bank = h.store().GetInt("MoneyInBank");
    h.Step(1, 0.05f);  // at least one physics step before the frame's pickup test
    EXPECT_EQ(h.Find("Coin"), nullptr) << "swept " << swept;
    EXPECT_EQ(h.store().GetInt("MoneyInBank"), bank + (swept ? 0 : 1)) << "swept " << swept;
  }
}

}  // namespace
}  // namespace tinwing
