/*
 * Registers the fader and one splash handler directly, and the other splash handler through a
 * nested module that gives its content name a prefix.
 */
#include "game/sceneflow/register_sceneflow.h"

#include "game/sceneflow/scene_fader.h"
#include "game/sceneflow/splash_handler.h"
#include "game/sceneflow/video_splash_handler.h"
#include "platform/module.h"

namespace tinwing::game {

void RegisterSceneflowTypes(ModuleRegistrar& r) {
  r.RegisterComponent<SceneFader>();
  r.RegisterComponent<SplashHandler>();
  // Content names it "VarnoScripts.VideoSplashHandler".
  r.Module("VarnoScripts").RegisterComponent<VarnoScripts::VideoSplashHandler>();
}

}  // namespace tinwing::game
