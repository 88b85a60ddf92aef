// The start-up sequence shared by the app, the test harness and the benchmarks.
#include <filesystem>

#include "engine/backends/ffmpeg/ffmpeg_load.h"
#include "engine/install.h"
#include "engine/start/start_trace.h"
#include "engine/video/video_info_cache.h"

namespace tinwing {

StartFailure StartEngine(Engine& engine, const EngineSetup& setup, std::string& error) {
  // A wrong start scene is a mistake on the command line: say so before any device opens.
  if (!setup.typesOnly && !setup.startScene.empty()) {
    switch (engine.CheckScene(setup.config, setup.startScene, error)) {
      case Engine::SceneCheck::Found:
        break;
      case Engine::SceneCheck::NotInBuild:
        return StartFailure::Scene;
      case Engine::SceneCheck::BadContent:
        return StartFailure::Init;
    }
    StartTraceMark("start scene checked in build.json");
  }
  // The order matters: the UI's list is built before drawing, the game's types may extend the
  // engine's, and the window's subsystems (input, drawing) come after everything they read.
  InstallCoreTypes(engine);
  InstallPhysics(engine);
  InstallRenderComponents(engine);
  InstallUi(engine);
  StartTraceMark("engine types installed");
  // A window opens the sound device once its first frame is shown: SDL2_mixer and the device
  // are not needed for that frame.
  if (setup.audio)
    InstallAudio(engine, setup.audioDevice && !setup.typesOnly, !setup.config.headless);
  // The decoders' libraries load on a thread. A window waits until its first frame is shown
  // (the video subsystem begins it then): the load holds the dynamic loader's lock for tens of
  // milliseconds, which the window and the GL driver need too. Only when no earlier run stored
  // video figures (a first launch) will the first scene's clips need FFmpeg before that frame:
  // then the load begins now and overlaps the window's opening as far as the lock allows.
  const bool figuresStored =
      !setup.config.dataDir.empty() &&
      std::filesystem::exists(std::filesystem::path(setup.config.dataDir) / kVideoInfoFile);
  if (setup.audio && !setup.typesOnly && (setup.config.headless || !figuresStored))
    BeginFfmpegLoad();
  StartTraceMark("audio installed");
  for (auto* install : setup.modules) install(engine.registry());
  if (!engine.registry().errors().empty()) {
    error = engine.registry().ErrorMessage();
    return StartFailure::Types;
  }
  StartTraceMark("game types installed");
  if (setup.typesOnly) return StartFailure::None;
  if (!setup.config.headless) {
    // Opening the window takes long and needs nothing of the store: open the store meanwhile.
    // Only once build.json has been read, so that bad content leaves no store behind.
    if (!setup.startScene.empty()) engine.BeginStoreOpen(setup.config);
    WindowOptions window = setup.window;
    if (window.controllerMappings.empty() && !setup.config.dataDir.empty())
      window.controllerMappings = setup.config.dataDir + "/gamecontrollerdb.txt";
    if (!InstallWindow(engine, window, error)) return StartFailure::Window;
    StartTraceMark("window, GL context and renderer");
  }
  if (setup.addLateSubsystems) setup.addLateSubsystems(engine);
  if (!engine.Init(setup.config, error)) return StartFailure::Init;
  StartTraceMark("engine initialised");
  return StartFailure::None;
}

}  // namespace tinwing
