// Registers the scene-flow component types (the fader and the two splash handlers; their entry
// points come with their Describe). Called from InstallGame.
#pragma once

namespace tinwing {
class ModuleRegistrar;
}

namespace tinwing::game {

void RegisterSceneflowTypes(ModuleRegistrar& registrar);

}  // namespace tinwing::game
