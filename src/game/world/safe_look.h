// The colour-blind look of a pickup: a palette that stays distinct with each common colour-vision
// deficiency, and a shape that tells the pickup apart without any colour at all. Both are data
// on the parts of a pickup template; LookSwitches applies them to the template once when a scene
// starts, so every copy is made with the chosen look and none pays for it. Only templates keep
// the two components: a copy gets the look through its renderers' colours and its parts' active
// flags, and is made without them.
// Templates outlive scenes, so switching the look off puts back what the content gave.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game {

// On a drawn part of a pickup (beside its MeshRenderer): the part's colours in the look.
class SafeColour : public Component {
 public:
  static constexpr const char* kTypeName = "SafeColour";
  static constexpr bool kTemplateOnly = true;

  Color Colour = Color::White();    // "_Color"
  Color Emission = Color::Black();  // "_EmissionColor"

  void Apply(bool on);
  bool on() const { return on_; }

  static void Describe(TypeBuilder<SafeColour>& b) {
    b.Field<&SafeColour::Colour>("Colour").Field<&SafeColour::Emission>("Emission");
  }

 private:
  Color authoredColour_, authoredEmission_;  // kept when the look first goes on
  bool kept_ = false;
  bool on_ = false;
};

// On a part that only one of the two looks shows: a pickup's telling shape (ShownInLook true) or
// a part that shape replaces (false).
class SafeShape : public Component {
 public:
  static constexpr const char* kTypeName = "SafeShape";
  static constexpr bool kTemplateOnly = true;

  bool ShownInLook = true;

  void Apply(bool on) { object().SetActive(on == ShownInLook); }

  static void Describe(TypeBuilder<SafeShape>& b) {
    b.Field<&SafeShape::ShownInLook>("ShownInLook");
  }
};

// Applies the look to every SafeColour and SafeShape in `root`'s tree (inactive parts included).
// Returns how many parts it changed.
int ApplySafeLook(SceneObject& root, bool on);

}  // namespace tinwing::game
