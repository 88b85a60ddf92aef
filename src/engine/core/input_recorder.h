// Recording and replaying a run. The recorder runs after every other input source of the frame
// (the devices, a script) and keeps what the simulation will read: the frame time, the screen
// size and the Input's device state. The replayer puts a recorded frame back in their place, so
// a replay, headless or windowed, sees the frames the recorded run saw. What the simulation writes
// into Input itself (the autopilot, the on-screen joystick) it writes again in the replay.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/replay_file.h"
#include "engine/subsystem.h"

namespace tinwing {

class World;

class InputRecorder : public EngineSubsystem {
 public:
  InputRecorder(World& world, ReplayWriter& writer) : world_(world), writer_(writer) {}
  void PollInput() override;

 private:
  World& world_;
  ReplayWriter& writer_;
};

class InputReplayer : public EngineSubsystem {
 public:
  InputReplayer(World& world, std::vector<ReplayFrame> frames)
      : world_(world), frames_(std::move(frames)) {}
  std::size_t frameCount() const { return frames_.size(); }
  // The unscaled time of the frame about to run (0 once every frame has run).
  float nextFrameTime() const { return next_ < frames_.size() ? frames_[next_].dt : 0.0f; }
  void PollInput() override;

 private:
  World& world_;
  std::vector<ReplayFrame> frames_;
  std::size_t next_ = 0;
};

}  // namespace tinwing
