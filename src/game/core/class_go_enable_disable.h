// Lists of scene objects to hide, show and destroy, set in content and applied in that order by
// UiManager::FncEnableDisableGos.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/reflect.h"

namespace tinwing::game {

struct ClassGoEnableDisable {
  static constexpr const char* kTypeName = "ClassGoEnableDisable";
  std::vector<Ref<SceneObject>> GosToShow;     // activated second
  std::vector<Ref<SceneObject>> GosToHide;     // deactivated first
  std::vector<Ref<SceneObject>> GosToDestroy;  // destroyed last (removed at the end of the frame)

  static void Describe(TypeBuilder<ClassGoEnableDisable>& b) {
    b.Field<&ClassGoEnableDisable::GosToShow>("GosToShow")
        .Field<&ClassGoEnableDisable::GosToHide>("GosToHide")
        .Field<&ClassGoEnableDisable::GosToDestroy>("GosToDestroy");
  }
};

}  // namespace tinwing::game
