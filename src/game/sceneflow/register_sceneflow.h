// Registers the scene-flow component types (the fader and the two splash handlers) and the
// fader's entry points for content. Called from InstallGame.
#pragma once

namespace tinwing {
class TypeRegistry;
}

namespace tinwing::game {

void RegisterSceneflowTypes(TypeRegistry& registry);

}  // namespace tinwing::game
