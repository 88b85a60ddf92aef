#include "platform/component.h"

#include "engine/core/scene_graph.h"
#include "platform/log.h"
#include "platform/object.h"

namespace tinwing {

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  SceneGraphOf(*object_).OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_->activeInHierarchy() && !object_->IsTemplate();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A routine on an inactive or removed object would never be stepped: refuse it, as its owner
  // would stop it at once anyway.
  if (removed_ || object_->IsTemplate() || !object_->activeInHierarchy()) {
    LogWarning("StartRoutine: '" + object_->name() + "' is not active; the routine does not run");
    return 0;
  }
  return SceneGraphOf(*object_).routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle h) {
  if (h != 0) SceneGraphOf(*object_).routines().Stop(h);
}

void Component::StopAllRoutines() { SceneGraphOf(*object_).routines().StopOwner(*this); }

}  // namespace tinwing
