// Components (declared in platform/component.h): enable changes and routines go to the scene
// graph that owns the component's object.
#include "platform/component.h"

#include <atomic>

#include "engine/core/scene_graph.h"
#include "platform/log.h"
#include "platform/object.h"

namespace tinwing {

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  object_->graph_->OnEnabledChanged(*this);
}

bool Component::activeAndEnabled() const {
  return enabled_ && object_->activeInHierarchy() && !object_->templateObject();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A routine on an inactive or removed object would never be stepped: refuse it, as its owner
  // would stop it at once anyway.
  if (removed_ || object_->templateObject() || !object_->activeInHierarchy()) {
    LogWarning("StartRoutine: '" + object_->name() + "' is not active; the routine does not run");
    return 0;
  }
  routinesStarted_ = true;
  return object_->graph_->routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle h) {
  if (h != 0) object_->graph_->routines().Stop(h);
}

void Component::StopAllRoutines() { object_->graph_->routines().StopOwner(*this); }

namespace detail {
uint32_t NextComponentTypeId() {
  static std::atomic<uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

}  // namespace tinwing
