// Advances every enabled video player once per frame by the unscaled frame time.
#pragma once

#include "engine/subsystem.h"

namespace tinwing {

class Engine;

class VideoSystem : public EngineSubsystem {
 public:
  explicit VideoSystem(Engine& engine) : engine_(engine) {}
  void LateFrame() override;

 private:
  Engine& engine_;
};

}  // namespace tinwing
