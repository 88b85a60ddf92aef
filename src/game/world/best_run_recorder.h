// Records the path of the run while it flies: the airplane's position, the rotation of its
// visible body and the distance shown, every 0.1 s of simulated time (physics steps). When the
// run ends with a distance that beat the stored best, the path replaces the best-run file in the
// data directory (written off the frame; the old file stays until the new one is whole). The
// memory for 20 minutes of samples is taken at the start, so steady frames allocate nothing.
#pragma once

#include "game/world/best_run_file.h"
#include "platform/component.h"

namespace tinwing::game {

class BestRunRecorder : public Component {
 public:
  static constexpr const char* kTypeName = "BestRunRecorder";

  // The path recorded so far.
  const BestRun& recorded() const { return run_; }
  // Whether this run's path was handed over to be stored.
  bool stored() const { return stored_; }

  void OnStart() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

  static void Describe(TypeBuilder<BestRunRecorder>& /*b*/) {}

 private:
  BestRun run_;
  double recordedSeconds_ = 0;  // simulated time since the first sample
  bool started_ = false;        // the first sample is taken
  bool finished_ = false;       // the run ended: nothing more is recorded
  bool stored_ = false;
};

}  // namespace tinwing::game
