/*
 * Registers the animation and navigation component types with the given engine's type registry.
 */
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/animation.h"

namespace tinwing {

void InstallCoreTypes(Engine& engine) {
  TypeRegistry& r = engine.registry();
  r.RegisterComponent<Animation>();
  r.RegisterComponent<AnimationStateMachine>();
  r.RegisterComponent<NavigationAgent>();
}

}  // namespace tinwing
