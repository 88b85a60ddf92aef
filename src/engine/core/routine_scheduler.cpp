#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "platform/object.h"
#include "platform/time.h"

namespace tinwing {

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  RoutineHandle id = nextId_++;
  Entry e;
  e.handle = h;
  e.owner = &owner;
  e.id = id;
  e.suspendFrame = time_.frameCount();
  // Listed before the first step so that the step can stop it (or its owner's other routines).
  entries_.push_back(e);
  Resume(entries_.size() - 1);
  return id;
}

void RoutineScheduler::Resume(std::size_t index) {
  Routine::Handle h = entries_[index].handle;
  entries_[index].running = true;
  h.resume();
  // The step may have started routines: entries_ may have grown and moved.
  Entry& e = entries_[index];
  e.running = false;
  if (e.dead || h.done()) {
    Kill(e);
    return;
  }
  const Routine::promise_type& p = h.promise();
  e.waitFrame = p.waitFrame;
  e.remaining = p.waitSeconds;
  e.suspendFrame = time_.frameCount();
}

void RoutineScheduler::Kill(Entry& e) {
  e.dead = true;
  if (e.running) return;  // destroyed when its step returns
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.owner = nullptr;
}

void RoutineScheduler::Stop(RoutineHandle id) {
  for (Entry& e : entries_)
    if (e.id == id && !e.dead) {
      Kill(e);
      return;
    }
}

void RoutineScheduler::StopOwner(const Component& owner) {
  for (Entry& e : entries_)
    if (e.owner == &owner && !e.dead) Kill(e);
}

void RoutineScheduler::Tick(double scaledDt) {
  const uint64_t frame = time_.frameCount();
  ++tickDepth_;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running || e.suspendFrame >= frame) continue;
    // An owner destroyed this frame goes at its end; its routines do not run on in the meantime.
    if (e.owner->destroyed() || e.owner->object().destroyed()) continue;
    if (!e.waitFrame) {
      e.remaining -= scaledDt;
      if (e.remaining > kWaitTolerance) continue;
    }
    Resume(i);
  }
  --tickDepth_;
  if (tickDepth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.dead && !e.running; }),
                 entries_.end());
}

std::size_t RoutineScheduler::activeCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

bool RoutineScheduler::IsRunning(RoutineHandle id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return !e.dead;
  return false;
}

}  // namespace tinwing
