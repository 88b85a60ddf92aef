// Runs the routines that components start (see platform/routine.h). Each routine belongs to one
// component; the scene graph stops a component's routines when it is removed or its object is
// deactivated. Waits count the scaled frame time of the frames after the one that suspended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/routine.h"

namespace tinwing {

class Component;
class Time;

class RoutineScheduler {
 public:
  // `time` supplies the frame count that marks when a routine suspended; it outlives the scheduler.
  explicit RoutineScheduler(const Time& time);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Waits end this close to their length (seconds), so that frame times that add up to the wait
  // in exact arithmetic but not in floats do not cost an extra frame.
  static constexpr double kWaitTolerance = 1e-4;

  // Runs the routine's first step now; returns its id (0 for an empty routine).
  RoutineHandle Start(Component& owner, Routine routine);
  // Stops one routine, or every routine of `owner`. A routine that stops itself while running
  // finishes its current step and is destroyed at its next wait.
  void Stop(RoutineHandle id);
  void StopOwner(const Component& owner);
  // The routine pass of a frame: counts `scaledDt` off every wait that began in an earlier frame
  // and resumes the routines whose wait is over. Routines started during the pass wait for the
  // next frame.
  void Tick(double scaledDt);

  // Routines started and not yet finished or stopped.
  std::size_t activeCount() const;
  bool IsRunning(RoutineHandle id) const;

 private:
  struct Entry {
    Routine::Handle handle;
    Component* owner = nullptr;
    RoutineHandle id = 0;
    double remaining = 0;  // seconds of scaled time still to wait
    bool waitFrame = false;
    bool running = false;  // inside resume(): destroy only after it suspends
    bool dead = false;
    uint64_t suspendFrame = 0;
  };
  void Resume(std::size_t index);
  void Kill(Entry& e);
  void Compact();

  const Time& time_;
  std::vector<Entry> entries_;
  RoutineHandle nextId_ = 1;
  int tickDepth_ = 0;
};

}  // namespace tinwing
