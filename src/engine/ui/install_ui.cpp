#include "engine/engine.h"
#include "engine/install.h"
#include "engine/ui/ui_system.h"
#include "platform/ui.h"

namespace tinwing {

void InstallUi(Engine& engine) {
  TypeRegistry& types = engine.registry();
  types.RegisterComponent<Canvas>();
  types.RegisterComponent<RectPlacement>();
  types.RegisterComponent<Image>();
  types.RegisterComponent<RawImage>();
  types.RegisterComponent<Text>();
  types.RegisterComponent<Button>();
  types.RegisterComponent<Slider>();
  types.RegisterComponent<OnScreenJoystick>();
  // Added after the render components (which hold the draw sink) and before the window's GL
  // renderer, so the list is built before it is drawn.
  engine.AddSubsystem(std::make_unique<UiSystem>(engine));
}

}  // namespace tinwing
