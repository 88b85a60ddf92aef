// Shared pieces of the game tests: a harness on the game fixture content (its own airplane
// catalog and templates) and a small gameplay scene with a HUD.
//
// Fixture catalog ("Scriptable Objects/PlayerAirplanes" under tests/fixtures/game/resources):
//   0 Sparrow  plane_0  dynamic,   speed 100, handling 1,   battery 4     (the fixture run)
//   1 Robin    plane_1  kinematic, speed 100, handling 0.6, battery 80    (rule tests: stays put)
//   2 Falcon   plane_2  dynamic,   speed 120, handling 0.5, battery 110   (flies into things)
//   3 Eagle    plane_3  kinematic, speed 150, handling 0.8, battery 0.5   (empties at once)
// Every template has the flight box x -10..10, y 2..12 and the children Body, Plane_Magnet,
// Plane_Nitro, Plane_Shield.
#pragma once

#include <string>

#include "game/core/sc_manager.h"
#include "game/flight/player_controls_custom.h"
#include "game/ui/ui_manager.h"
#include "harness/harness.h"
#include "platform/ui_widgets.h"

namespace tinwing::game::test {

inline HarnessOptions FixtureOptions() {
  HarnessOptions o;
  o.contentDir = Harness::Fixture("game");
  return o;
}

// A gameplay-ready scene: spawn point at (0, 5, 0) unless `withSpawn` is false (then no airplane
// is created), a ScManager, a HUD with labels and panels
// wired into a UiManager, an AudioManager, plus `extraObjects` (JSON objects, comma-led).
inline std::string HudScene(const std::string& extraObjects = "", bool withSpawn = true) {
  const std::string spawn =
      withSpawn ? R"({"id": "spawn", "name": "PlayerSpawnPoint", "position": [0, 5, 0]},)" : "";
  return R"({"objects": [)" + spawn + std::string(R"(
    {"name": "ScManager", "components": [{"type": "ScManager"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "coins", "name": "Coins", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "coins2", "name": "Coins2", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "distance", "name": "Distance", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "charge", "name": "Charge", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "bank", "name": "Bank", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "best", "name": "Best", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "newBest", "name": "NewBest", "active": false, "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "NEW BEST"}}]},
      {"id": "hint", "name": "Hint", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]},
      {"id": "complete", "name": "LevelComplete", "active": false, "components": [{"type": "RectPlacement"}]},
      {"id": "buy", "name": "BuyPlayer", "components": [{"type": "RectPlacement"}]},
      {"id": "pauseHolder", "name": "PauseHolder", "children": [
        {"id": "pause", "name": "Pause", "active": false, "components": [{"type": "RectPlacement"}]}]},
      {"id": "quit", "name": "Quit", "active": false, "components": [{"type": "RectPlacement"}]},
      {"id": "buttons", "name": "ButtonControls", "components": [{"type": "RectPlacement"}]},
      {"id": "tilt", "name": "TiltControls", "components": [{"type": "RectPlacement"}]}
    ]},
    {"name": "UiManager", "components": [{"type": "UiManager", "fields": {"ClsUi": {
      "Panels": {"LevelComplete": {"ref": "complete"}, "Pause": {"ref": "pause"}, "Quit": {"ref": "quit"},
                 "BuyPlayer": {"ref": "buy"}},
      "Texts": {"MoneyCollected": [{"ref": "coins"}, {"ref": "coins2"}], "DistanceCovered": [{"ref": "distance"}],
                "BatteryChargeAmount": [{"ref": "charge"}], "MoneyInBank": [{"ref": "bank"}],
                "BestDistance": [{"ref": "best"}], "NewBest": {"ref": "newBest"}, "SteeringHint": {"ref": "hint"}},
      "ControlTypes": {"Buttons": {"ref": "buttons"}, "Accelerometer": {"ref": "tilt"}}}}}]},
    {"name": "AudioManager", "components": [{"type": "AudioManager"}]})") +
         extraObjects + "]}";
}

// The text of the label object `name` (searched among inactive objects too).
inline std::string Label(Harness& h, const std::string& name) {
  SceneObject* o = h.FindAny(name);
  if (o == nullptr || o->Get<Text>() == nullptr) return "<no label " + name + ">";
  return o->Get<Text>()->text;
}

// The player's airplane controller of the loaded scene, or nullptr.
inline PlayerControlsCustom* Airplane(Harness& h) {
  return h.world().FindComponent<PlayerControlsCustom>();
}

// Frames of exactly one physics step each.
inline void PhysicsSteps(Harness& h, int steps) { h.Step(steps, 0.02f); }

// Loads HudScene with the catalog airplane `playerId` and runs its first frame.
inline PlayerControlsCustom* FlyAirplane(Harness& h, int playerId, int controlType = 0,
                                         const std::string& extraObjects = "") {
  h.store().SetInt("PlayerId", playerId);
  h.store().SetInt("ControlType", controlType);
  if (!h.LoadSceneText(HudScene(extraObjects))) return nullptr;
  PhysicsSteps(h, 1);
  return Airplane(h);
}

}  // namespace tinwing::game::test
