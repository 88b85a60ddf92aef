#include "game/ui/button_name.h"

namespace tinwing::game {

// Both do nothing: content may attach the component and wire the entry without any effect.
void ButtonName::OnCreate() {}
void ButtonName::FncBtnName() {}

}  // namespace tinwing::game
