/*
 * Prepares a scene and puts the player's airplane into it. OnStart applies the start-up lists and,
 * in a gameplay scene, goes on to CreatePlayer, which gathers the spawn point, the catalog record
 * for the stored choice and that record's template before copying the template into the world. A
 * missing piece is logged and ends the attempt before the copy, so Player then keeps the value it
 * had.
 */
#include "game/core/sc_manager.h"

#include <string>

#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"

namespace tinwing::game {

void ScManager::Describe(TypeBuilder<ScManager>& b) {
  b.Field<&ScManager::Player>("Player")
      .Field<&ScManager::PlayerSpawnPoint>("PlayerSpawnPoint")
      .Field<&ScManager::ClsGosHandleAtStart>("ClsGosHandleAtStart")
      .Field<&ScManager::IsPlayerInvincible>("IsPlayerInvincible")
      .Field<&ScManager::IsLevelStarted>("IsLevelStarted")
      .UsesResource(DataAirplanes::kResourcePath);
}

void ScManager::OnStart() {
  // The lists come first: they may show or hide what the rest of the start-up relies on.
  UiManager::Instance().FncEnableDisableGos(ClsGosHandleAtStart);
  // Scenes that are not gameplay end here, so they need neither a spawn point nor a catalog.
  if (!Scenes::IsGameplay(world().scenes().activeBuildIndex())) return;
  CreatePlayer();
}

void ScManager::CreatePlayer() {
  // A spawn point set by content wins; the search by name runs only when that reference is empty.
  if (!PlayerSpawnPoint) {
    if (SceneObject* spawn = world().Find(Names::playerSpawnPoint))
      PlayerSpawnPoint = &spawn->transform();
  }
  DataAirplanes* catalog = DataAirplanes::Instance();
  if (catalog == nullptr) {
    LogError(std::string("ScManager: the airplane catalog \"") + DataAirplanes::kResourcePath +
             "\" is missing or is not a DataAirplanes resource; no airplane is created");
    return;
  }
  // The stored choice is left as it is; only the airplane flown is brought into the catalog.
  const int stored = world().store().GetInt(Prefs::PlayerId);
  const Airplane* record = catalog->RecordAt(stored, "PlayerId");
  if (record == nullptr) {
    LogError(std::string("ScManager: the airplane catalog \"") + DataAirplanes::kResourcePath +
             "\" holds no airplanes; no airplane is created");
    return;
  }
  if (!PlayerSpawnPoint) {
    LogError(
        "ScManager: no PlayerSpawnPoint is set and no active object is named \"PlayerSpawnPoint\"; "
        "no airplane is created");
    return;
  }
  // The template is checked before the copy because the reference is dereferenced there.
  if (!record->PlayerAirplane) {
    LogError("ScManager: catalog airplane \"" + record->Name +
             "\" has no PlayerAirplane template; "
             "no airplane is created");
    return;
  }
  const Transform& spawn = *PlayerSpawnPoint;
  SceneObject& copy = world().Copy(*record->PlayerAirplane, spawn.position(), spawn.rotation());
  // Player refers to the placement of the new copy, not to the catalog's template.
  Player = &copy.transform();
}

}  // namespace tinwing::game
