// Installing subsystems into an engine: each registers its types and asset loaders and adds its
// engine subsystems. The app, the test harness and the benchmarks start an engine through
// StartEngine (at the end), which runs them in their one order; tests that need a bare engine call
// single ones before Engine::Init.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/module.h"

namespace tinwing {

class Engine;

// Core component types (Animation and the type-only ones).                  engine/core
void InstallCoreTypes(Engine& engine);
// RigidBody, colliders and the Bullet world.                                 engine/backends/bullet
void InstallPhysics(Engine& engine);
// Camera, Light, MeshRenderer, particles, ...; texture, model and font loaders (CPU side).
//                                                                            engine/render
void InstallRenderComponents(Engine& engine);
// Canvas, widgets, pointer events, joystick, immediate-mode GUI.             engine/ui
void InstallUi(Engine& engine);
// Audio sources, mixer, clips, video player. `withDevice` opens SDL audio (dummy driver in CI);
// without it the mixer keeps its state with no output. `deviceAfterFirstFrame` opens it at the
// start of the second frame instead (a window's first frame is shown sooner).  engine/audio
void InstallAudio(Engine& engine, bool withDevice, bool deviceAfterFirstFrame = false);

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool gles = false;  // ask for OpenGL ES 3.0 instead of desktop 3.3 core
  std::string title = "Tinwing";
  // Extra controller mappings (SDL's gamecontrollerdb.txt format), read if the file exists.
  // StartEngine uses gamecontrollerdb.txt in the data directory when this is empty.
  std::string controllerMappings;
};
// Opens the SDL window and GL context, adds the SDL input backend and the GL renderer.
// False with a clear message (naming --headless when there is no display).     engine/backends/sdl,
// gl
bool InstallWindow(Engine& engine, const WindowOptions& options, std::string& error);
// Keeps the next rendered frame, read back before it is shown, for SaveScreenshot. Without a
// request, SaveScreenshot draws the current state once more, which differs from the frame shown
// when that frame ended with a scene switch. Does nothing without a window.
void RequestScreenshot(Engine& engine);
// Writes the kept frame (see RequestScreenshot), else the last rendered frame drawn again, to a
// PNG. False if nothing was rendered or the file failed.
bool SaveScreenshot(Engine& engine, const std::string& pngPath, std::string& error);

// Everything a start-up chooses. The store kind and headless or windowed are in `config`
// (useStore: the SQLite store in the data directory, or a memory store; headless: no window, audio
// device or GPU).
struct EngineSetup {
  EngineConfig config;
  bool audio = true;         // audio sources, mixer, clips, video (state kept with no device)
  bool audioDevice = false;  // open SDL audio for them (dummy driver in CI)
  WindowOptions window;      // used when !config.headless
  // Game modules, installed in order after the engine's own types (InstallGame, ...).
  std::vector<void (*)(ModuleRegistrar&)> modules;
  // Register the types and stop: no window, no data directory, no content (--list-types).
  bool typesOnly = false;
  // Adds the subsystems that must run after the window's (a scripted player's input lands on top
  // of what the devices reported). Called after the window, before Engine::Init; may be empty.
  std::function<void(Engine&)> addLateSubsystems;
  // The scene the caller will load (name or build index); when set, it is looked up in the build
  // list before the window opens. Empty: no check.
  std::string startScene;
};

// Where StartEngine stopped.
enum class StartFailure {
  None,
  Types,   // a type, resource, entry point or asset loader was registered under a taken name
  Scene,   // `startScene` is not in the build list (the message lists the scenes)
  Window,  // no display, or no usable GL context
  Init,    // data directory, store or content (see Engine::Init)
};

// The one start-up sequence: the start scene's check, core types, physics, render components, UI,
// audio, the game modules, then (windowed) the window, then Engine::Init. Returns where it failed,
// with a message in `error`; StartFailure::None when the engine is ready to load a scene.
StartFailure StartEngine(Engine& engine, const EngineSetup& setup, std::string& error);

}  // namespace tinwing
