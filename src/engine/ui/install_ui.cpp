#include "engine/engine.h"
#include "engine/install.h"
#include "engine/ui/ui_draw_sink.h"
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
  // The UI fills the draw sink each frame whether or not anything draws it. Both are added before
  // the window's GL renderer, so the list is built before it is drawn.
  engine.AddSubsystem(std::make_unique<UiDrawSink>());
  engine.AddSubsystem(std::make_unique<UiSystem>(engine));
}

}  // namespace tinwing
