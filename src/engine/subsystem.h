// An engine subsystem plugs a library-backed service (physics, UI events, rendering, audio) into
// the frame loop. The engine calls these at fixed points of the frame (see platform/component.h).
#pragma once

#include <span>

namespace tinwing {

class SceneObject;

class EngineSubsystem {
 public:
  virtual ~EngineSubsystem() = default;
  // Step 1, first thing in a frame: read device events into the world's input (the window
  // backend clears last frame's key and pointer edges here). Axis smoothing runs after it.
  virtual void PollInput() {}
  // Step 3, once per fixed step, after every OnPhysicsStep: advance the simulation by `dt`
  // seconds and dispatch collision and trigger events.
  virtual void PhysicsStep(float /*dt*/) {}
  // Step 4: deliver pointer events to UI elements.
  virtual void PointerEvents() {}
  // After routines (step 6), before OnGui: per-frame bookkeeping (audio listener, particles).
  virtual void LateFrame() {}
  // Step 7, after OnGui: draw. `alpha` is how far real time is between the last two physics
  // steps (0..1), for interpolation.
  virtual void Render(float /*alpha*/) {}
  // Called with the objects of a removed hierarchy just before they go (their components already
  // had OnDisable and OnDestroy; the objects are still whole). Subsystems drop anything they hold
  // for them, so nothing reaches a removed object. One call per hierarchy, not per object: copies
  // of templates come and go by the hundred.
  virtual void ObjectsRemoved(std::span<SceneObject* const> /*objects*/) {}
  // Before a scene's objects are removed, and after the new scene's objects are created.
  virtual void SceneUnloading() {}
  virtual void SceneLoaded() {}
  // Once, at the start of the second frame: work put off so that the first frame (of a windowed
  // run, the first picture the player sees) is shown sooner.
  virtual void FirstFrameShown() {}
};

}  // namespace tinwing
