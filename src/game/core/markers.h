// Components that only mark objects for the content: they have no fields and no behaviour.
#pragma once

#include "game/core/generic_singleton.h"
#include "platform/component.h"

namespace tinwing::game {

// An empty service.
class Powers : public GenericSingleton<Powers> {
 public:
  static constexpr const char* kTypeName = "Powers";
};

// Carried by the object tagged "GameController".
class GameController : public Component {
 public:
  static constexpr const char* kTypeName = "GameController";
};

// Carried by the object tagged "GameController".
class ScoreCounter : public Component {
 public:
  static constexpr const char* kTypeName = "ScoreCounter";
};

class GameUiController : public Component {
 public:
  static constexpr const char* kTypeName = "GameUiController";
};

class GcMainMenu : public Component {
 public:
  static constexpr const char* kTypeName = "GcMainMenu";
};

class PickupCollector : public Component {
 public:
  static constexpr const char* kTypeName = "PickupCollector";
};

class CustomClasses : public Component {
 public:
  static constexpr const char* kTypeName = "CustomClasses";
};

}  // namespace tinwing::game
