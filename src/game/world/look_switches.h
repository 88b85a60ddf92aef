// Applies the stored display switches that change templates, once when a scene starts: the
// colour-blind look of the pickups ("ColourBlindLook") and the softer crash ("ReducedMotion").
// Copies made afterwards are born with the chosen look, so nothing is paid per copy or per frame
// and no simulation figure changes (colliders, triggers, counts and random draws stay the same).
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::game {

class LookSwitches : public Component {
 public:
  static constexpr const char* kTypeName = "LookSwitches";

  std::vector<Ref<SceneObject>> SafeLooks;    // templates whose parts carry SafeColour / SafeShape
  std::vector<Ref<SceneObject>> SoftCrashes;  // templates carrying a SoftCrash

  void OnStart() override;
  // What OnStart does with the stored switches (tests call it with chosen ones).
  void Apply(bool colourBlindLook, bool reducedMotion);

  static void Describe(TypeBuilder<LookSwitches>& b) {
    b.Field<&LookSwitches::SafeLooks>("SafeLooks").Field<&LookSwitches::SoftCrashes>("SoftCrashes");
  }
};

}  // namespace tinwing::game
