// The start-up sequence shared by the app, the test harness and the benchmarks.
#include "engine/install.h"

namespace tinwing {

StartFailure StartEngine(Engine& engine, const EngineSetup& setup, std::string& error) {
  // The order matters: the UI's list is built before drawing, the game's types may extend the
  // engine's, and the window's subsystems (input, drawing) come after everything they read.
  InstallCoreTypes(engine);
  InstallPhysics(engine);
  InstallRenderComponents(engine);
  InstallUi(engine);
  if (setup.audio) InstallAudio(engine, setup.audioDevice && !setup.typesOnly);
  for (auto* install : setup.modules) install(engine.registry());
  if (!engine.registry().errors().empty()) {
    error = engine.registry().ErrorMessage();
    return StartFailure::Types;
  }
  if (setup.typesOnly) return StartFailure::None;
  if (!setup.config.headless && !InstallWindow(engine, setup.window, error))
    return StartFailure::Window;
  if (setup.addLateSubsystems) setup.addLateSubsystems(engine);
  if (!engine.Init(setup.config, error)) return StartFailure::Init;
  return StartFailure::None;
}

}  // namespace tinwing
