// The parts of the shop screen that follow the shown airplane besides what UiManager shows: its
// name, the start button, which shows only for an airplane the player owns, and the price's
// caption, which shows only for one on sale. With ScrollBackdrop it also raises the scene's run
// flag when it starts: the backdrop's scenery pieces (EnvironmentSpawner) scroll only while the
// flag is up, and nothing else in the shop reads it (the showroom airplanes fly only in gameplay
// scenes).
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

class ShopDisplay : public Component {
 public:
  static constexpr const char* kTypeName = "ShopDisplay";

  Ref<Text> Name;               // the shown airplane's name, in capitals
  Ref<SceneObject> Start;       // shown only while the shown airplane is owned
  Ref<SceneObject> PriceRow;    // shown only while it is not
  bool ScrollBackdrop = false;  // raise the run flag, so the scenery scrolls

  void OnStart() override;
  void OnFrame() override;

  static void Describe(TypeBuilder<ShopDisplay>& b) {
    b.Field<&ShopDisplay::Name>("Name")
        .Field<&ShopDisplay::Start>("Start")
        .Field<&ShopDisplay::PriceRow>("PriceRow")
        .Field<&ShopDisplay::ScrollBackdrop>("ScrollBackdrop");
  }
};

}  // namespace tinwing::game
