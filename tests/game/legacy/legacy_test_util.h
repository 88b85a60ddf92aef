// Shared pieces of the tests of the legacy, prototype and stand-alone flight components: a harness
// on the legacy fixture content (tests/fixtures/legacy: missile and explosion templates, a legacy
// menu scene and an overlay scene in the build list) and angle helpers.
#pragma once

#include <string>

#include "harness/harness.h"
#include "platform/math.h"

namespace tinwing::game::test {

inline HarnessOptions LegacyOptions() {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("legacy");
  return o;
}

// Signed angle in degrees (-180..180) from a 0..360 Euler component.
inline float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// A scene of `objects` (JSON objects, comma-separated).
inline std::string Scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// Frames of exactly one physics step each.
inline void Steps(Harness& h, int steps) { h.Step(steps, 0.02f); }

}  // namespace tinwing::game::test
