// Traffic: lanes and turns of spawned vehicles, their drive and pass-by sound, and the destroyer
// volumes that sweep up traffic and pickups.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/core/sc_manager.h"
#include "game/world/vehicle_movement.h"
#include "harness/harness.h"
#include "platform/log.h"

namespace tinwing {
namespace {

using game::ScManager;

// The seed fixes the random draws, so a test that depends on spawn times or lanes repeats exactly.
// Templates and sounds named in the scene texts come from the world fixture directory.
HarnessOptions WorldContent(uint64_t seed = 1) {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("world");
  o.seed = seed;
  return o;
}

// Two minutes of traffic are watched and each car is checked in the frame it appears, before it
// has driven off. The airplane stands at z = 40 and has no body, so each car must start at 40 +
// 200 = 240.
TEST(WorldVehicleSpawner, VehiclesStartInTheirLanesTwoHundredAhead) {
  Harness h(WorldContent(3));
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Plane", "tag": "Player", "position": [1, 3, 40]},
    {"name": "Traffic", "components": [{"type": "VehicleSpawner", "fields": {
       "VehiclesToSpawn": [{"template": "car"}], "HolderName": "Cars"}}]},
    {"name": "ScManager", "components": [{"type": "ScManager", "fields": {"IsLevelStarted": true}}]}
  ]})",
                              "S1_MainMenu", 1))
      << h.lastError();
  std::set<float> lanes;
  std::vector<int> spawnFrames;
  // Index of the first child not yet checked. It carries over between frames so that each car is
  // measured once, at its start. This works because nothing in the scene removes cars; a removal
  // would shift the indices and hide a new one.
  std::size_t seen = 0;
  for (int f = 0; f < 60 * 120; ++f) {
    h.Step(1);
    Transform& holder = h.Find("Cars")->transform();
    for (; seen < holder.childCount(); ++seen) {
      Transform& car = *holder.GetChild(seen);
      const Vec3 p = car.position();
      spawnFrames.push_back(f);
      lanes.insert(p.x);
      EXPECT_FLOAT_EQ(p.y, 0.13f);
      EXPECT_NEAR(p.z, 240, 1e-3);
      const Vec3 heading = car.forward();
      if (p.x > 0) {
        EXPECT_NEAR(heading.z, 1, 1e-5) << "the right lane drives with the airplane";
      } else {
        EXPECT_NEAR(heading.z, -1, 1e-5) << "the left lane comes towards it";
      }
    }
  }
  // Exact float comparison is fine here, since 2.5 has an exact binary form. The height 0.13 has
  // none, hence the tolerant check above.
  EXPECT_EQ(lanes, (std::set<float>{-2.5f, 2.5f}));
  // Even if the gaps were all about 3 s, 120 s would give about 40 cars.
  ASSERT_GE(spawnFrames.size(), 40u);
  std::set<int> gaps;
  for (std::size_t i = 1; i < spawnFrames.size(); ++i) {
    // A gap may run over a whole second by at most two frames but may not fall short of it. For
    // example, 121 frames give 2.017 s, whole 2 and remainder 0.017, which passes; 119 frames give
    // 1.983 s, whole 1 and remainder 0.983, which fails.
    const double gap = (spawnFrames[i] - spawnFrames[i - 1]) / 60.0;
    const int whole = static_cast<int>(gap);
    EXPECT_LE(gap - whole, 2.0 / 60) << gap;
    gaps.insert(whole);
  }
  // Set equality demands that each of the three gaps turns up and that no other does.
  EXPECT_EQ(gaps, (std::set<int>{1, 2, 3}));
}

TEST(WorldVehicleSpawner, AnEmptyListIsALoadError) {
  Harness h(WorldContent());
  EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "Traffic", "components": [
    {"type": "VehicleSpawner", "fields": {"VehiclesToSpawn": []}}]}]})",
                               "S3_CityToy", 3));
  EXPECT_NE(h.lastError().find("VehiclesToSpawn"), std::string::npos) << h.lastError();
}

// A standing vehicle level with the airplane; the airplane's x decides whether it is heard.
std::string SoundScene(float planeX, float speed, const std::string& carAt = "[2.5, 0.13, 0]") {
  // The car is kinematic and without gravity, so physics neither drops nor pushes it and only its
  // ForwardSpeed moves it. carAt is pasted in as JSON text and must include its brackets. The
  // audio source does not play on start, so a voice on it comes from the pass-by logic.
  return R"({"objects": [
    {"name": "Plane", "tag": "Player", "position": [)" +
         std::to_string(planeX) + R"(, 3, 0]},
    {"name": "ScManager", "components": [{"type": "ScManager", "fields": {"IsLevelStarted": true}}]},
    {"name": "Car", "tag": "Enemy", "position": )" +
         carAt + R"(, "components": [
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "AudioSource", "fields": {"playOnStart": false}},
      {"type": "VehicleMovement", "fields": {"ForwardSpeed": )" +
         std::to_string(speed) + R"(,
        "VehicleSound": {"asset": "audio/beep.wav"}}}]}
  ]})";
}

// The rows bracket the range by car x minus airplane x: 1.9 and 0.1 are heard, 2.1 and -0.1 are
// not. Along z, 9.9 ahead is heard and 10 is not, while a car 50 behind still counts. Both lanes
// are tried, which shows that the offset matters and not the lane.
TEST(WorldVehicleMovement, OnlyAVehicleJustToTheRightIsHeardAndOnlyOnceAsItComes) {
  // The airplane stands at z = 0; the car stands still where the row puts it.
  struct Case {
    float planeX;
    const char* carAt;
    bool heard;
  } cases[] = {
      {0.4f, "[2.5, 0.13, 0]", false},   {0.6f, "[2.5, 0.13, 0]", true},
      {2.4f, "[2.5, 0.13, 0]", true},    {2.6f, "[2.5, 0.13, 0]", false},
      {-1, "[2.5, 0.13, 0]", false},     {-4.4f, "[-2.5, 0.13, 0]", true},
      {-2.6f, "[-2.5, 0.13, 0]", true},  {-2.4f, "[-2.5, 0.13, 0]", false},
      {-4.6f, "[-2.5, 0.13, 0]", false}, {1.5f, "[2.5, 0.13, 9.9]", true},
      {1.5f, "[2.5, 0.13, 10]", false},  {1.5f, "[2.5, 0.13, -50]", true},
  };
  for (const Case& c : cases) {
    Harness h(WorldContent());
    ASSERT_TRUE(h.LoadSceneText(SoundScene(c.planeX, 0, c.carAt), "S1_MainMenu", 1))
        << h.lastError();
    // The car stays in range for all thirty frames, so a sound started again and again would have
    // the chance to show as more than one voice.
    h.Step(30);
    AudioSource* source = h.Find("Car")->Get<AudioSource>();
    EXPECT_EQ(source->voiceCount(), c.heard ? 1 : 0)
        << "plane x " << c.planeX << ", car at " << c.carAt;
  }
}

// A half turn about y points the car's forward axis at -z, so 10 units per second for one second
// ends near z = -10. The tolerance of 0.25 allows for about one 0.02 s step, which is 0.2 units.
TEST(WorldVehicleMovement, DrivesAlongItsOwnForwardAxisRunOrNot) {
  Harness h(WorldContent());
  std::string scene = SoundScene(0, 10);
  // The counts 22 and 14 are the lengths of the searched texts. They must change with the wording
  // in SoundScene, or the edited JSON breaks.
  scene.replace(scene.find("\"IsLevelStarted\": true"), 22, "\"IsLevelStarted\": false");
  scene.replace(scene.find("[2.5, 0.13, 0]"), 14, R"([2.5, 0.13, 0], "rotation": [0, 180, 0])");
  ASSERT_TRUE(h.LoadSceneText(scene, "S1_MainMenu", 1)) << h.lastError();
  h.StepSeconds(1.0f, 0.02f);
  const Vec3 p = h.Find("Car")->transform().position();
  EXPECT_NEAR(p.z, -10, 0.25);
  EXPECT_NEAR(p.x, 2.5, 1e-4);
  EXPECT_NEAR(p.y, 0.13, 1e-4);
}

// Destroyer volumes: each object gets a trigger box and stands inside the volume at the origin.
std::string DestroyerScene(const std::string& volume) {
  // Names carry the prefix T_ before the tag, so the test can look up each object by name and see
  // whether it survived.
  std::string objects;
  for (const char* tag : {"Enemy", "CoinSilver", "CoinGold", "Battery", "PowerPickup", "Coin",
                          "Untagged", "Player"}) {
    objects +=
        std::string(R"({"name": "T_)") + tag + R"(", "tag": ")" + tag + R"(", "position": [0, 0, 0],
      "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},)";
  }
  // The volume starts at z = -10, clear of the objects at the origin, so nothing is swept until
  // the test moves it. Each object's text ends in a comma, which is valid only because the volume
  // follows.
  return R"({"objects": [)" + objects + R"(
    {"name": "Volume", "position": [0, 0, -10], "components": [
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [10, 10, 2]}},
      )" +
         volume + R"(]}]})";
}

// The ItemDestroyer rows show that tags match whole and by case: "coin" spares Coin and "Enem"
// spares Enemy. An empty list removes nothing.
TEST(WorldDestroyers, VolumesRemoveExactlyTheTagsTheyAreFor) {
  struct Case {
    std::string volume;
    std::set<std::string> removed;
  } cases[] = {
      {R"({"type": "VehicleDestroyer"})",
       {"Enemy", "CoinSilver", "CoinGold", "Battery", "PowerPickup"}},
      {R"({"type": "ItemDestroyer", "fields": {"TargetTags": ["Coin", "Untagged"]}})",
       {"Coin", "Untagged"}},
      {R"({"type": "ItemDestroyer", "fields": {"TargetTags": ["coin", "Enem"]}})", {}},
      {R"({"type": "ItemDestroyer", "fields": {"TargetTags": []}})", {}},
  };
  for (const Case& c : cases) {
    Harness h(WorldContent());
    ASSERT_TRUE(h.LoadSceneText(DestroyerScene(c.volume), "S1_MainMenu", 1)) << h.lastError();
    // The volume moves forwards over everything in small steps, as the clean-up volume behind
    // the airplane does.
    RigidBody* volume = h.world().Find("Volume")->Get<RigidBody>();
    // The volume goes from z = -9 to 10, one unit at a time. It is 2 deep, so successive places
    // overlap and the origin is not jumped over.
    for (int i = 1; i <= 20; ++i) {
      volume->MovePosition({0, 0, -10.0f + i});
      h.Step(1, 0.02f);
    }
    for (const char* tag : {"Enemy", "CoinSilver", "CoinGold", "Battery", "PowerPickup", "Coin",
                            "Untagged", "Player"}) {
      const bool gone = h.Find(std::string("T_") + tag) == nullptr;
      // Comparing both ways catches a tag wrongly spared as well as one wrongly removed.
      EXPECT_EQ(gone, c.removed.count(tag) == 1) << c.volume << " / " << tag;
    }
  }
}

// The collector sits on the child, yet it is the parent Ring that must go. Loose has the same
// trigger but no parent, so it covers the case with nothing to remove.
TEST(WorldDestroyers, ARingGoesWhenTheAirplaneLeavesItsTrigger) {
  Harness h(WorldContent());
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Ring", "position": [0, 3, 10], "children": [
      {"name": "Inside", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 1]}},
                                        {"type": "RingCollector"}]}]},
    {"name": "Loose", "position": [0, 3, 10], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 1]}}, {"type": "RingCollector"}]},
    {"name": "Plane", "tag": "Player", "position": [0, 3, 0], "components": [
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}}]}
  ]})",
                              "S1_MainMenu", 1))
      << h.lastError();
  RigidBody* plane = h.Find("Plane")->Get<RigidBody>();
  h.Step(2);
  // The move is only requested here; the frames stepped next carry it out and let the trigger
  // events arrive.
  plane->MovePosition({0, 3, 10});
  h.Step(6);
  EXPECT_NE(h.Find("Ring"), nullptr) << "flying in keeps the ring";
  // Counted after the entry, so the increase checked below can only come from the exit.
  const int warnings = LogCount(LogLevel::Warning);
  plane->MovePosition({0, 3, 20});
  h.Step(6);
  EXPECT_EQ(h.Find("Ring"), nullptr);
  // A collector with no ring around it removes nothing and says so.
  EXPECT_NE(h.Find("Loose"), nullptr);
  EXPECT_GT(LogCount(LogLevel::Warning), warnings);
}

}  // namespace
}  // namespace tinwing
