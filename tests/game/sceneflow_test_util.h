// Shared pieces of the scene-flow tests: a harness on the scene-flow fixture content, whose build
// holds 0 "S0_Splash" (a fader scene with MarkerA, cover alpha 0), 1 "S1_MainMenu" (MarkerB,
// cover alpha 1), 2 "Bare" (MarkerBare, no fader) and 3 "Broken" (an unknown component type).
// Both fader scenes fade over 1 s. Scene switches come at a fixed frame (waitForSceneReads).
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "game/sceneflow/scene_fader.h"
#include "harness/harness.h"
#include "platform/ui_widgets.h"

namespace tinwing::game::test {

// Frames of an eighth of a second: fade fractions come out exact in binary.
constexpr float kEighth = 0.125f;

inline HarnessOptions SceneflowOptions() {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("sceneflow");
  o.waitForSceneReads = true;
  return o;
}

inline Image* FaderImage(Harness& h) {
  SceneObject* o = h.FindAny("Fader");
  return o != nullptr ? o->Get<Image>() : nullptr;
}

inline float FaderAlpha(Harness& h) {
  Image* image = FaderImage(h);
  return image != nullptr ? image->color.a : -1;
}

inline bool HolderShown(Harness& h) {
  SceneObject* o = h.FindAny("LoadingDisplay");
  return o != nullptr && o->activeSelf();
}

// Steps frames until `done` holds, letting the scene reader's thread run; false after ~5 s.
inline bool StepUntil(Harness& h, const std::function<bool()>& done, float dt = kEighth) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h.Step(1, dt);
  }
  return done();
}

// The lines of the run's log file (the harness's data directory).
inline std::string LogText(Harness& h) {
  std::ifstream in(h.dataDir() + "/tinwing.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tinwing::game::test
