// A reused piece of scenery. In the city ("S3_CityToy") the piece jumps 540 units forward once the
// airplane is 150 units past it, so that a few pieces placed one after another keep the corridor
// going without end, and it switches on the street-light line "StreetLightsCentreLine_1" (hidden
// when the scene starts). In the airplane-selection scene ("S2_SelectLevel") it scrolls backwards
// and wraps around. Everywhere it does nothing while no run is in progress.
#pragma once

#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::game {

class EnvironmentSpawner : public Component {
 public:
  static constexpr const char* kTypeName = "EnvironmentSpawner";

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  Ref<Transform> player;           // the airplane, found by its tag
  Ref<SceneObject> StreetLights1;  // the city's street-light line, looked up when created
};

}  // namespace tinwing::game
