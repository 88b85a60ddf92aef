// The colour-blind look of a pickup: a palette that stays distinct with each common colour-vision
// deficiency, and a shape that tells the pickup apart without any colour at all.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"

namespace tinwing::game {

// One visible part of a pickup and its colours in the colour-blind look.
struct SafeColour {
  static constexpr const char* kTypeName = "SafeColour";
  Ref<MeshRenderer> Renderer;
  Color Colour = Color::White();    // "_Color"
  Color Emission = Color::Black();  // "_EmissionColor"

  static void Describe(TypeBuilder<SafeColour>& b) {
    b.Field<&SafeColour::Renderer>("Renderer")
        .Field<&SafeColour::Colour>("Colour")
        .Field<&SafeColour::Emission>("Emission");
  }
};

// Sits on a pickup template. LookSwitches applies it to the template once when a scene starts,
// so every copy is made with the chosen look and none pays for it; it has no per-frame hook.
// Templates outlive scenes, so Apply(false) puts back the colours the content gave.
class SafeLook : public Component {
 public:
  static constexpr const char* kTypeName = "SafeLook";

  std::vector<SafeColour> Colours;  // recoloured in the colour-blind look
  Ref<SceneObject> Shape;           // the telling shape: shown only in the colour-blind look
  Ref<SceneObject> Plain;           // optional: a part the shape replaces, hidden in that look

  // Switches the look on or off. Colliders, triggers and every other component stay as they are.
  void Apply(bool on);
  bool on() const { return on_; }

  static void Describe(TypeBuilder<SafeLook>& b) {
    b.Field<&SafeLook::Colours>("Colours").Field<&SafeLook::Shape>("Shape").Field<&SafeLook::Plain>(
        "Plain");
  }

 private:
  struct Authored {
    Color colour;
    Color emission;
  };
  std::vector<Authored> authored_;  // the content's colours, kept when the look first goes on
  bool on_ = false;
};

}  // namespace tinwing::game
