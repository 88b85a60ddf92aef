// The per-scene run manager: applies the scene's start-up show/hide/destroy lists and, in a
// gameplay scene, creates the chosen catalog airplane at the spawn point. It holds the two flags
// the whole run consults.
#pragma once

#include <string>

#include "game/core/class_go_enable_disable.h"
#include "game/core/generic_singleton.h"
#include "platform/object.h"

namespace tinwing::game {

class ScManager : public GenericSingleton<ScManager> {
 public:
  static constexpr const char* kTypeName = "ScManager";

  Ref<Transform> Player;            // the airplane created for this run
  Ref<Transform> PlayerSpawnPoint;  // set by content, else found by the name "PlayerSpawnPoint"
  ClassGoEnableDisable ClsGosHandleAtStart;  // applied before the first frame, in every scene
  bool IsPlayerInvincible = false;           // no collision can end the run (a fall still does)
  bool IsLevelStarted = false;  // a run is in progress; false again once the airplane dies

  void OnStart() override;

  static void Describe(TypeBuilder<ScManager>& b);

 private:
  void CreatePlayer();
};

// A field-only marker for the content; it does nothing.
class LevelInit : public Component {
 public:
  static constexpr const char* kTypeName = "LevelInit";
  std::string StartPanel;

  static void Describe(TypeBuilder<LevelInit>& b) { b.Field<&LevelInit::StartPanel>("StartPanel"); }
};

}  // namespace tinwing::game
