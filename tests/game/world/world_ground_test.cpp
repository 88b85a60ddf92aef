// The shipped city's ground: across every scenery piece the road, kerbs, sidewalks and lawns
// leave no strip open, so the sky never shows through between the buildings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"

namespace tinwing {
namespace {

bool IsGround(const std::string& name) {
  for (const char* prefix : {"Road", "Kerb", "Sidewalk", "Lawn"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(WorldGround, TheGroundIsClosedFromLawnToLawnInEveryPiece) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
  std::vector<SceneObject*> all;
  h.world().FindAllActive(all);
  // Spans across the street (x), per scenery piece (the ground's parent).
  std::map<const Transform*, std::vector<std::pair<float, float>>> pieces;
  for (SceneObject* o : all) {
    if (!IsGround(o->name())) continue;
    const float x = o->transform().position().x, half = o->transform().lossyScale().x / 2;
    pieces[o->transform().parent()].push_back({x - half, x + half});
  }
  ASSERT_GE(pieces.size(), 3u);
  for (auto& [piece, spans] : pieces) {
    std::sort(spans.begin(), spans.end());
    float reached = spans.front().second;
    for (const auto& [from, to] : spans) {
      EXPECT_LE(from, reached + 1e-3f) << "no ground from x = " << reached << " to " << from;
      reached = std::max(reached, to);
    }
    EXPECT_LE(spans.front().first, -60.0f);
    EXPECT_GE(reached, 60.0f);
  }
}

}  // namespace
}  // namespace tinwing
