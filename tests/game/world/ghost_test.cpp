// The best run's path and its ghost in the city: a run that beats the best stores its path, a
// later run flies it as a translucent copy that touches nothing, the setting switches it off, and
// a bad file gives no ghost and is never used to overwrite anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "game/core/constants.h"
#include "game/core/sc_manager.h"
#include "game/world/best_run_file.h"
#include "game/world/best_run_recorder.h"
#include "game/world/ghost.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tinwing::game {
namespace {

namespace fs = std::filesystem;

HarnessOptions CityWithPilot() {
  HarnessOptions o;
  o.autopilot = true;
  o.seed = 7;
  o.waitForSceneReads = true;
  return o;
}

fs::path BestRunPath(Harness& h) { return fs::path(h.dataDir()) / kBestRunFileName; }

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A path that flies straight down the street two units right of the spawn, 25 units a second.
BestRun StraightPath(float seconds, int finalDistance) {
  BestRun run;
  run.origin = {0, 3, 0};
  run.finalDistance = finalDistance;
  for (int i = 0; i * 0.1f <= seconds; ++i)
    run.samples.push_back({{2, 3, 2.5f * i}, Quat::Identity(), i / 2});
  return run;
}

// The text commands of this frame's UI that read `text`.
int TextsReading(Harness& h, const std::string& text) {
  int found = 0;
  for (const UiDrawCommand& c : h.world().Subsystem<UiSystem>()->drawList().commands)
    if (c.kind == UiDrawCommand::Kind::Text && c.text.text == text) ++found;
  return found;
}

// Runs frames until the first run of the scene has ended (at most `limit` frames).
void FlyUntilTheRunEnds(Harness& h, int limit = 12000) {
  for (int i = 0; i < limit && !h.world().runStats().levelEnded; ++i) h.Step();
  ASSERT_TRUE(h.world().runStats().levelEnded) << "the autopilot's run did not end";
}

TEST(Ghost, ARunThatBeatsTheBestStoresItsPath) {
  Harness h(CityWithPilot());
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  FlyUntilTheRunEnds(h);
  h.Step(2);
  h.world().dataFiles().WaitForWrites();
  const int best = h.store().GetInt(Prefs::BestDistance);
  ASSERT_GT(best, 0);
  BestRun stored;
  std::string error;
  ASSERT_TRUE(DecodeBestRun(ReadFile(BestRunPath(h)), stored, error)) << error;
  EXPECT_EQ(stored.finalDistance, best);
  // Ten samples a second of the flight, and the distance along them never beyond the final one.
  const float flown = h.world().time().time();
  EXPECT_NEAR(static_cast<float>(stored.samples.size()), flown * 10, flown * 10 * 0.05f + 20);
  EXPECT_LE(stored.samples.back().distance, best);
  EXPECT_GE(stored.samples.back().distance, best - 2);
  EXPECT_GT(stored.samples.back().position.z, stored.origin.z + 5.0f * (best - 2));
}

// What a run's simulation shows a player and a summary line: the same in every case below.
struct RunFigures {
  int runs, coins, bank;
  float distance;
  std::size_t objects;
  float nextRandom;
  bool operator==(const RunFigures&) const = default;
};

TEST(Ghost, TheGhostNeverTouchesTheSimulation) {
  const std::string path = EncodeBestRun(StraightPath(120, 4000));
  struct Case {
    const char* what;
    bool withFile;
    int ghostOn;  // -1: key not stored
    bool flies;
  } cases[] = {
      {"no stored path", false, -1, false},
      {"a stored path, the setting not stored", true, -1, true},
      {"a stored path, the setting on", true, 1, true},
      {"a stored path, the setting off", true, 0, false},
  };
  std::vector<RunFigures> figures;
  for (const Case& c : cases) {
    Harness h(CityWithPilot());
    if (c.withFile) WriteFile(BestRunPath(h), path);
    if (c.ghostOn >= 0) h.store().SetInt(Prefs::GhostOn, c.ghostOn);
    // A best beyond reach: the run's path is not stored, so every case starts alike.
    h.store().SetInt(Prefs::BestDistance, 1000000);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.Step(120);
    Ghost* ghost = h.world().FindComponent<Ghost>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->flies(), c.flies) << c.what;
    SceneObject* body = ghost->body();
    ASSERT_NE(body, nullptr) << c.what << ": the copy is made in every run";
    EXPECT_EQ(body->activeSelf(), c.flies) << c.what;
    // Not the player for anything that looks for it, and nothing in it the physics could meet.
    EXPECT_NE(h.world().FindWithTag(Tags::Player), body);
    EXPECT_EQ(h.world().Find(ghost->kBodyName), c.flies ? body : nullptr);
    EXPECT_EQ(body->GetInChildren<Collider>(true), nullptr);
    EXPECT_EQ(body->GetInChildren<RigidBody>(true), nullptr);
    std::vector<MeshRenderer*> renderers;
    std::vector<Transform*> open{&body->transform()};
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      t->object().GetAll(renderers);
      for (std::size_t i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
    }
    ASSERT_FALSE(renderers.empty());
    for (MeshRenderer* r : renderers) {
      EXPECT_EQ(r->sharedMaterial().mode, MaterialMode::Transparent) << r->object().name();
      EXPECT_LE(r->sharedMaterial().color.a, 0.351f) << r->object().name();
    }
    // The run goes on through a crash and the autopilot's restart.
    h.Step(6000);
    const RunStats& s = h.world().runStats();
    figures.push_back(
        {s.runs, s.coins, s.bank, s.distance, h.world().objectCount(), h.world().random().Value()});
    EXPECT_GE(s.runs, 1) << c.what;
  }
  for (std::size_t i = 1; i < figures.size(); ++i)
    EXPECT_TRUE(figures[i] == figures[0]) << cases[i].what << " differs from " << cases[0].what;
}

TEST(Ghost, FliesTheStoredPathByTimeAndMarksWhereItEnded) {
  Harness h(CityWithPilot());
  WriteFile(BestRunPath(h), EncodeBestRun(StraightPath(3, 321)));
  h.store().SetInt(Prefs::BestDistance, 1000000);
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  h.Step(90);
  Ghost* ghost = h.world().FindComponent<Ghost>();
  ASSERT_NE(ghost, nullptr);
  ASSERT_TRUE(ghost->flies());
  EXPECT_EQ(ghost->markerText(), "BEST 321 m");
  const float t = ghost->elapsed();
  EXPECT_NEAR(t, 1.5f, 0.05f);
  const Vec3 at = ghost->body()->transform().position();
  EXPECT_NEAR(at.x, 2, 1e-3f);
  EXPECT_NEAR(at.z, 25 * t, 1e-2f);
  EXPECT_EQ(ghost->markerPosition(), at + Vec3(0, ghost->MarkerHeight, 0));
  // The marker is drawn where the camera sees it, in its colour over a dark outline; a pause
  // (the panel on show) hides it.
  EXPECT_GE(TextsReading(h, "BEST 321 m"), 2);
  bool inColour = false;
  for (const UiDrawCommand& c : h.world().Subsystem<UiSystem>()->drawList().commands)
    if (c.kind == UiDrawCommand::Kind::Text && c.text.text == "BEST 321 m" &&
        c.text.color == ghost->MarkerColor) {
      inColour = true;
      const Vec3 seen = Camera::Active(h.world())->WorldToScreenPoint(
          ghost->markerPosition(), h.world().screen().width(), h.world().screen().height());
      EXPECT_NEAR(c.text.rect.Center().x, seen.x, 1);
      EXPECT_NEAR(c.text.rect.Center().y, seen.y, 1);
    }
  EXPECT_TRUE(inColour);
  h.world().time().SetTimeScale(0);
  h.Step();
  EXPECT_EQ(TextsReading(h, "BEST 321 m"), 0);
  h.world().time().SetTimeScale(1);
  // Past the stored end the ghost goes and its marker stays where the best run ended.
  h.Step(120);
  EXPECT_FALSE(ghost->body()->activeSelf());
  EXPECT_NEAR(ghost->markerPosition().z, 75, 1e-2f);
}

TEST(Ghost, ABadFileGivesNoGhostAndIsReplacedOnlyByTheNextBest) {
  const std::string good = EncodeBestRun(StraightPath(5, 50));
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 7), "cut short"},
      {"damaged",
       [&] {
         std::string f = good;
         f[40] ^= 1;
         return f;
       }(),
       "checksum"},
      {"too big to be a path", std::string(kBestRunMaxBytes + 1, 'x'), "more than the"},
  };
  for (const Case& c : cases) {
    for (bool beatBest : {false, true}) {
      Harness h(CityWithPilot());
      WriteFile(BestRunPath(h), c.bytes);
      h.store().SetInt(Prefs::BestDistance, beatBest ? 0 : 1000000);
      const int warnings = LogCount(LogLevel::Warning);
      ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
      h.Step(5);
      Ghost* ghost = h.world().FindComponent<Ghost>();
      ASSERT_NE(ghost, nullptr);
      EXPECT_FALSE(ghost->flies()) << c.what;
      EXPECT_FALSE(ghost->body()->activeSelf()) << c.what;
      EXPECT_GT(LogCount(LogLevel::Warning), warnings) << c.what;
      const std::string problem = LastLogProblem();
      EXPECT_NE(problem.find(kBestRunFileName), std::string::npos) << problem;
      EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
      FlyUntilTheRunEnds(h);
      h.Step(2);
      h.world().dataFiles().WaitForWrites();
      const std::string after = ReadFile(BestRunPath(h));
      if (beatBest) {
        BestRun replaced;
        std::string error;
        EXPECT_TRUE(DecodeBestRun(after, replaced, error)) << c.what << ": " << error;
      } else {
        EXPECT_EQ(after, c.bytes) << c.what << ": a run that did not beat the best wrote nothing";
      }
    }
  }
}

}  // namespace
}  // namespace tinwing::game
