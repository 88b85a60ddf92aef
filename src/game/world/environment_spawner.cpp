#include "game/world/environment_spawner.h"

#include <string>

#include "game/world/world_common.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {
constexpr const char* kStreetLightsName = "StreetLightsCentreLine_1";
// City: a piece jumps this far forward once the airplane is kJumpBehind units past its z.
constexpr float kJumpBehind = 150;
constexpr float kJumpAhead = 540;
// Selection scene: backward scrolling speed (units per second) and the wrap.
constexpr float kScrollSpeed = 30;
constexpr float kWrapBelowX = -3000;
constexpr Vec3 kWrapTo{1000, 0, 0};

bool InCity(World& world) { return world.scenes().activeName() == Scenes::Scene1; }
}  // namespace

void EnvironmentSpawner::OnCreate() {
  if (!InCity(world())) return;
  SceneObject* lights = world().Find(kStreetLightsName);
  StreetLights1 = lights;
  if (lights == nullptr)
    LogWarningOnce("EnvironmentSpawner.lights",
                   std::string("EnvironmentSpawner: no active object is named \"") +
                       kStreetLightsName + "\" in " + Scenes::Scene1 +
                       "; the street lights stay as they are");
}

void EnvironmentSpawner::OnStart() {
  if (!InCity(world())) return;
  if (StreetLights1) StreetLights1->SetActive(false);
}

void EnvironmentSpawner::OnFrame() {
  if (!LevelStarted()) return;
  World& w = world();
  const std::string& scene = w.scenes().activeName();
  Transform& self = transform();
  if (scene == Scenes::SelectLevel) {
    self.Translate({0, 0, -kScrollSpeed * w.time().deltaTime()}, true);
    if (self.position().x < kWrapBelowX) self.SetPosition(kWrapTo);
  }
  if (scene == Scenes::Scene1 && LevelStarted()) {
    Transform* airplane = FindPlayer(w, player);
    if (airplane == nullptr) return;
    const float airplaneZ = airplane->position().z;
    const float z = self.position().z;
    // Half the piece's z, not an offset: the first pieces light up as soon as the run begins.
    if (airplaneZ > z * 0.5f && StreetLights1 && !StreetLights1->activeSelf())
      StreetLights1->SetActive(true);
    if (airplaneZ > z + kJumpBehind) self.SetPosition({0, 0, z + kJumpAhead});
  }
}

}  // namespace tinwing::game
