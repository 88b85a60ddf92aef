// Installing subsystems into an engine: each registers its types and asset loaders and adds its
// engine subsystems. The app and the test harness call these before Engine::Init.
#pragma once

#include <string>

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
// without it the mixer keeps its state with no output.                       engine/audio
void InstallAudio(Engine& engine, bool withDevice);
// Every game component and resource type.                                    game/
void InstallGame(Engine& engine);

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool gles = false;  // ask for OpenGL ES 3.0 instead of desktop 3.3 core
  std::string title = "Tinwing";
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

}  // namespace tinwing
