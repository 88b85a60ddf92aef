// Registers the legacy component types: the earlier and prototype airplane controllers, the
// legacy menu panel and the restart/exit overlay, and the second script module "Prototype" with
// its own copies of four component names (content: "Prototype.ConstrainMotion", ...). Called from
// InstallGame.
#pragma once

namespace tinwing {
class ModuleRegistrar;
}

namespace tinwing::game {

void RegisterLegacyTypes(ModuleRegistrar& registrar);

}  // namespace tinwing::game
